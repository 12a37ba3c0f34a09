// SPDX-License-Identifier: MIT
// The colours the picture adds to the sheet's own: its frame and text, the
// checkerboard under transparent pixels, the outlines, and the warning
// colours of the outlines and the rings, which are picked for each sheet so
// that they stand apart from the key's colours and from each other.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"
#include "sheet/layout.h"

namespace cellpack::annotated {

// The roles of the added colours; in a palette picture each is the palette
// index of the same number, the sheet's own colours following them.
enum class Role : std::uint8_t {
    Frame,         // the margins, the legend's ground and the label plates
    Text,          // letters, the marks' ticks and the key labels' leaders
    CheckerLight,  // the two squares under transparent pixels
    CheckerDark,
    CellOutline,  // around every cell's interior, and the empty cells' cross
    BoxOutline,   // around every cell's trimmed box
    Warning,      // the rings around the pixels a warning names
};
inline constexpr std::int32_t kRoleCount = 7;

inline constexpr Colour kFrameColour = 0x00332B26;  // colours are 0x00BBGGRR
inline constexpr Colour kTextColour = 0x00F2F2F2;
inline constexpr Colour kCheckerLight = 0x00FFFFFF;
inline constexpr Colour kCheckerDark = 0x00CCCCCC;
// cellunpack's guide colour, light cyan, which fills the grid lines and
// the merged cells of a sheet it rebuilds: a picture of such a sheet shows
// it everywhere, so no outline or ring takes a colour near it.
inline constexpr Colour kGuideColour = 0x00FFFF80;

// Two colours nearer than this (RGB distance) are too alike to tell apart
// where one line runs over a field of the other: sky blue #00D0FF, 136 from
// the guide colour, all but vanishes beside it.
inline constexpr std::int32_t kDistinctDistance = 140;

// The colours picked for one sheet: the rings first, then the trimmed boxes'
// outline, then the cells' outline, each away from the ones before it.
struct OverlayColours {
    Colour warning;
    Colour boxOutline;   // amber, unless the sheet's colours are near it
    Colour cellOutline;  // blue, unless the sheet's colours are near it
};

// Among a few strong colours, the one farthest from the nearest of the
// key's five and of `ringed`, the colours of the pixels it rings (RGB
// distance; a colour not opaque counts as it shows over the checkerboard).
// A candidate of the same ink as a key colour is never taken, and there
// are more candidates than key colours, so the answer is never a key
// colour; the ringed pixels' colours only steer the choice.
// cellunpack's guide colour steers it as the ringed pixels' colours do.
Colour warningColour(const KeyColours& key, const std::vector<Colour>& ringed = {});

// The warning colour, and for each outline the first of its candidates that
// lies at least kDistinctDistance from every key colour, from the guide
// colour, from the colours picked before it, from the ringed pixels' and
// from `lines`, the colours the sheet's grid lines are mostly drawn in (or,
// when none does, the candidate farthest from the nearest of them); never a
// key colour's ink.
OverlayColours overlayColours(const KeyColours& key, const std::vector<Colour>& ringed = {},
                              const std::vector<Colour>& lines = {});

// The two colours met most often on the sheet's grid lines, midway along
// each side of each cell (the first 64 cells of each line at most).
std::vector<Colour> gridLineColours(const Bitmap& sheet, const SheetGrid& grid);

// The RGB distance of two colours, each as it shows over the checkerboard.
std::int32_t shownDistance(Colour a, Colour b);

// The opaque colour a sheet pixel shows as over a checkerboard square of
// colour `ground`: itself when opaque, the ground when transparent, and a
// blend of the two by its alpha in between.
Colour shownOver(Colour pixel, Colour ground);

}  // namespace cellpack::annotated
