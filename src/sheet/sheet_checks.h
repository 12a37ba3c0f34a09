// SPDX-License-Identifier: MIT
// Checks of a read sheet for what is legal but plainly not what its artist
// meant: a key that is not there, marks that cannot be meant, a grid that
// came out degenerate, ink that belongs to no cell. Each finding is a
// warning record; the thresholds are named here so that the README's table
// and the code say the same.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"
#include "sheet/layout.h"
#include "sheet/sheet_model.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// A line (row 0 or column 0) is "all but a few" marks when no more than one
// pixel in kMostlyMarksShare is not a mark.
inline constexpr std::int32_t kMostlyMarksShare = 8;
// ... and holds at least this many marks: two marks, the first and the
// key's, are the least a line of one cell column has.
inline constexpr std::int32_t kFewestCrowdedMarks = 3;
// A near shade of a colour: every channel (alpha too) within this of its.
inline constexpr std::int32_t kNearShade = 8;
// "Nearly every cell" of a degenerate grid: at least this percentage, with
// more ink outside the cells than inside them.
inline constexpr std::int32_t kDegeneratePercent = 90;
// "A few" pixels on row 0 or column 0 that are not its background (ink, or
// near shades beside exact marks): at most one in this many of the line's
// pixels that are not marks.
inline constexpr std::int32_t kFewOnALine = 2;
// How many places, colours and cells a warning names before "and more".
inline constexpr std::int32_t kPlacesNamed = 4;
inline constexpr std::int32_t kColoursNamed = 3;
// From this many different off-key colours on, smoothing or a lossy format
// is the likely cause.
inline constexpr std::int32_t kManyOffKeyColours = 8;
// Different off-key colours are counted up to this many.
inline constexpr std::int32_t kOffKeyColoursCounted = 4096;

// The causes (sheet_causes): a sheet scaled up by a whole factor from 2 to
// this many is told apart from one drawn as it is.
inline constexpr std::int32_t kMostScale = 8;
// From this many different colours on (in a sheet with a line without a
// mark, or outside the key in its cells), the sheet looks saved through
// JPEG or smoothed; as many shades near the separator as kManyOffKeyColours
// on a line without a mark say the same.
inline constexpr std::int32_t kManyLossyColours = 32;
// The cells' background in one code: at least one in this many of the
// drawn cells' pixels, in cells of at least kFewestRimmed pixels a side
// (a rim round at least one pixel).
inline constexpr std::int32_t kBackgroundShare = 2;
inline constexpr std::int32_t kFewestRimmed = 3;
// A key read from elsewhere (cause_checks) is tried from 1 up to this many
// pixels lower in the rightmost column.
inline constexpr std::int32_t kKeyShiftsTried = 4;
// A reading from elsewhere is a grid without warnings: its checks find
// nothing, it fits the packed file, and at most one drawn pixel in this many
// is of no key colour (a deliberate one or two are no reason to doubt it).
inline constexpr std::int32_t kTrialOffKeyShare = 100;
// "Evenly spaced" marks: every gap the same but for one, and at least this
// many gaps of the common spacing.
inline constexpr std::int32_t kFewestEvenGaps = 2;
// The one gap of a missing mark is twice the spacing within this many pixels.
inline constexpr std::int32_t kMissingMarkSlack = 1;

// ShortKey, NoKey or EqualKeyColours.
void checkKey(const Bitmap& bitmap, const KeyColours& key, std::vector<SheetWarning>& warnings);
void checkKey(std::int32_t width, std::int32_t height, const KeyColours& key,
              std::vector<SheetWarning>& warnings);

// NoCellColumns, NoCellRows or NearMissMarks, then MarksEverywhere or
// NeighbouringMarks, then NearMissMarks for a few near shades beside the
// line's exact marks, for row 0 and then column 0.
void checkMarks(const Bitmap& bitmap, const KeyColours& key, const SheetGrid& grid,
                std::vector<SheetWarning>& warnings);

void checkMarks(const SheetLines& lines, const KeyColours& key, const SheetGrid& grid,
                std::vector<SheetWarning>& warnings);

// Whether row 0 or column 0 holds a pixel of code 3, 2 or 1's colours.
bool inkOnLines(const SheetLines& lines, const KeyColours& key);

// The pixels of the rows below row 0 that lie in no cell of the model's
// grid, as checkCells looks at them: a row read on its own tells whether it
// holds ink there (the key's own five pixels aside). A sheet whose rows and
// lines hold none gets no warning from checkCells.
class OutsideCells {
public:
    explicit OutsideCells(const SheetModel& model);
    // Row y, 1 <= y < the sheet's height, from x = 0.
    bool inkOnRow(const Colour* row, std::int32_t y) const;
    // The columns outside every cell in a row that crosses cells, and
    // whether pixel (x, y) there is ink outside the cells.
    const std::vector<std::int32_t>& columns() const { return outsideColumns_; }
    bool inkAt(std::int32_t x, std::int32_t y, Colour colour) const;

private:
    const SheetModel& model_;
    std::vector<bool> rowMark_;
    std::vector<std::int32_t> outsideColumns_;
};

// DegenerateGrid, or else InkOutsideCells; needs the model's boxes. A
// DegenerateGrid drops the NeighbouringMarks found before it, which follow
// from the misread grid.
void checkCells(const Bitmap& bitmap, const SheetModel& model, std::vector<SheetWarning>& warnings);

// The key colour nearest to `colour` (by the distance of its red, green,
// blue and alpha), the first in key order of the nearest.
ColourTally nearestKeyColour(Colour colour, const KeyColours& key);

// Whether `colour` is ink: one of code 3, 2 or 1's colours, and neither the
// separator's nor code 0's.
bool isInkColour(Colour colour, const KeyColours& key);

// The same rule over the first `entries` key entries from the top (1 to 5):
// the one that --nearest makes a pixel of `colour`.
KeyEntry nearestKeyEntry(Colour colour, const KeyColours& key, std::int32_t entries);

}  // namespace cellpack
