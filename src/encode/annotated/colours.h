// SPDX-License-Identifier: MIT
// The colours the picture adds to the sheet's own: its frame and text, the
// checkerboard under transparent pixels, the outlines, and the warning
// colour, which is picked for each sheet so that it is none of the key's.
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
inline constexpr Colour kCellOutlineColour = 0x00FFD000;  // sky blue
inline constexpr Colour kBoxOutlineColour = 0x0000B0FF;   // amber

// Among a few strong colours, the one farthest from the nearest of the
// key's five and of `ringed`, the colours of the pixels it rings (RGB
// distance; a colour not opaque counts as it shows over the checkerboard).
// A candidate of the same ink as a key colour is never taken, and there
// are more candidates than key colours, so the answer is never a key
// colour; the ringed pixels' colours only steer the choice.
Colour warningColour(const KeyColours& key, const std::vector<Colour>& ringed = {});

// The opaque colour a sheet pixel shows as over a checkerboard square of
// colour `ground`: itself when opaque, the ground when transparent, and a
// blend of the two by its alpha in between.
Colour shownOver(Colour pixel, Colour ground);

}  // namespace cellpack::annotated
