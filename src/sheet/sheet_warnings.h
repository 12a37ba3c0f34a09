// SPDX-License-Identifier: MIT
// The warnings about a sheet: what is legal but plainly not what its artist
// meant (its key, its grid, its pixels). One record type for each kind,
// holding exactly its facts; SheetWarning is the closed set of them. The
// checks (sheet_checks) and the encoding pass (off-key pixels) make them, in
// the order found. A warning never changes the packed file: src/report
// words each kind, the annotated picture rings the pixels it names, and the
// command line decides what it means for the exit status. Each of them
// visits every type, so a new kind that one of them leaves out does not
// compile.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "image/bitmap.h"
#include "sheet/layout.h"

namespace cellpack {

// Every pixel a warning is about is kept, up to this many: the first few
// are named in its line, all of them ringed in the annotated picture. The
// first found is always the first kept.
inline constexpr std::int32_t kPlacesKept = 65536;

// A colour and how many pixels have it.
struct ColourCount {
    Colour colour = 0;
    std::int32_t count = 0;
};

// A colour that a warning names, how many pixels have it, and the key
// colour it comes closest to.
struct ColourTally {
    Colour colour = 0;
    std::int32_t count = 0;
    KeyEntry nearest = KeyEntry::Separator;
    Colour nearestColour = 0;
};

// The sheet is less than the 5 pixels of its key high.
struct ShortKey {
    std::int32_t height = 0;
};

// Two or more key entries share one colour.
struct EqualKeyColours {
    Colour colour = 0;
    std::vector<KeyEntry> keys;  // from the top, at least two
};

// Row 0 holds no separator pixel besides the key's own.
struct NoCellColumns {};

// Column 0 holds no separator pixel, or only one.
struct NoCellRows {
    std::optional<std::int32_t> onlyMark;  // the y of the one, when there is one
};

// Pixels in cells that are of none of the five key colours, found while
// the cells are coded.
struct OffKeyInCells {
    std::int32_t count = 0;       // such pixels
    std::int32_t cells = 0;       // cells that hold any
    std::int32_t firstCell = -1;  // the first cell that holds one, by its number
    Place inCell;                 // its first such pixel, in the cell's coordinates
    Place onSheet;                // the same pixel in the sheet's coordinates
    Colour firstColour = 0;       // that pixel's colour
    // The most common colours, most common first, each with its nearest
    // key colour; at most kColoursNamed.
    std::vector<ColourTally> colours;
    std::int32_t distinctColours = 0;  // up to kOffKeyColoursCounted
    std::vector<Place> places;         // every such pixel, up to kPlacesKept
};

// With --nearest: pixels of none of the five key colours, each made its
// nearest key colour before the grid was read (snapToNearestKey).
struct SnappedToKey {
    std::int32_t count = 0;  // such pixels
    // How many became each key entry, from the top (the separator first).
    std::array<std::int32_t, 5> toEntry{};
    std::vector<Place> places;  // every such pixel, up to kPlacesKept
};

// The five key pixels, in the rightmost column, are all one colour.
struct NoKey {
    Colour colour = 0;
    std::int32_t keyColumn = -1;  // x of the column read as key
};

// All but a few pixels of a line of at least kFewestCrowdedMarks marks are
// marks.
struct MarksEverywhere {
    SheetLine line = SheetLine::Row0;
    Colour separator = 0;
    std::int32_t marks = 0;     // how many of its pixels are marks
    std::int32_t length = 0;    // how many pixels the line has
    std::vector<Place> others;  // the pixels that are not marks, up to kPlacesKept
};

// Marks side by side on a line, each pair giving a cell column (row) 0
// pixels wide.
struct NeighbouringMarks {
    SheetLine line = SheetLine::Row0;
    std::int32_t pairs = 0;
    std::vector<Place> firsts;  // the first mark of each pair, up to kPlacesKept
};

// Pixels a shade off the separator colour (every channel within kNearShade)
// on a line: in place of marks on a line with none of its own, or beside
// its exact marks, where they mark nothing.
struct NearMissMarks {
    SheetLine line = SheetLine::Row0;
    Colour separator = 0;
    std::int32_t count = 0;           // such pixels
    std::vector<ColourCount> shades;  // most common first, at most kColoursNamed
    std::vector<Place> places;        // up to kPlacesKept
    // The line's exact marks. Fewer than 2 is none of its own (on row 0 the
    // one is the key's top pixel), and the shades stand in for them.
    std::int32_t marks = 0;
};

// Pixels of code 3, 2 or 1's colours that lie in no cell.
struct InkOutsideCells {
    std::int32_t count = 0;
    std::vector<Place> places;  // up to kPlacesKept
};

// Nearly every cell came out empty or thin while the ink lies more outside
// the cells than in them: the grid was misread. It names the cause of the
// ink outside the cells and of single pairs of neighbouring marks, and
// stands in their place.
struct DegenerateGrid {
    std::int32_t thinCells = 0;  // empty or at most 1 pixel wide or high
    std::int32_t cells = 0;      // all the grid's cells
    std::int32_t inkOutside = 0;
    std::vector<Place> places;    // the ink outside, up to kPlacesKept
    std::int32_t keyColumn = -1;  // x of the column read as key
    KeyColours key;               // the five colours read there
};

// Every mark of row 0 and column 0 is `factor` pixels wide (2 to
// kMostScale) and every edge of the drawing falls on a multiple of it: the
// sheet was scaled up with nearest neighbour, so its key and every mark are
// read `factor` times over. It names the cause of every other warning about
// the sheet and stands in their place.
struct ScaledSheet {
    std::int32_t factor = 0;
    std::int32_t width = 0;  // the sheet's size in pixels, scaled
    std::int32_t height = 0;
};

// The sheet looks saved through JPEG or smoothed: on a line with no mark of
// its own, the sheet holds many colours (or the line many shades near the
// separator); or beside exact marks with shades near them that mark
// nothing, the sheet holds many colours; or the cells hold many colours
// outside the key. It names the
// cause of the warnings about the missing marks (or of the off-key pixels)
// and stands in their place.
struct LossySheet {
    bool inCells = false;      // counted in the cells' off-key pixels, else in the whole sheet
    std::int32_t colours = 0;  // different colours, up to kOffKeyColoursCounted
    std::int32_t pixels = 0;   // the pixels they are counted in
    // The whole sheet's case: the lines with no mark of their own (none
    // when both have marks), and how many different shades near the
    // separator they (or, with marks on both, row 0 and column 0) hold.
    std::vector<SheetLine> unmarked;
    std::int32_t nearShades = 0;
    std::int32_t nearPixels = 0;  // of those shades
    Colour separator = 0;
    // The cells' case: the off-key pixels' first place and cells, as the
    // off-key warning has them.
    std::int32_t cells = 0;
    std::int32_t firstCell = -1;
    Place inCell;
    Place onSheet;
    std::vector<Place> places;  // up to kPlacesKept
};

// Every drawn cell fills its whole interior, bordered all round in one
// code other than 0, which also reaches inside the rim and is most of the
// cells' pixels, while code 0's colour is rarer there: the cells' background packs as that code, as
// a key in the wrong order makes it.
struct KeyOutOfOrder {
    KeyEntry background = KeyEntry::Code3;  // the code the background packs as
    Colour backgroundColour = 0;
    Colour code0 = 0;
    std::int32_t cells = 0;        // drawn cells, each filling its interior
    std::int32_t pixels = 0;       // their pixels
    std::int32_t code0Pixels = 0;  // of them in code 0's colour
    std::int32_t keyColumn = -1;   // x of the column read as key
};

// The key seems to stand elsewhere than the top five pixels of the
// rightmost column: read from there (a few pixels lower, or at the top of
// the rightmost column that holds anything but the canvas's background),
// the sheet reads as a grid without warnings. It names the cause of every
// other warning of the sheet's reading, and stands alone in their place.
struct MisplacedKey {
    std::int32_t keyColumn = -1;   // x of the column where the key seems to be
    std::int32_t keyTop = 0;       // y of its top pixel there
    std::int32_t readColumn = -1;  // x of the column the key was read from
    std::int32_t columns = 0;      // the grid that the sheet reads as from there
    std::int32_t rows = 0;
    std::int32_t maxWidth = 0;  // its largest cell interior
    std::int32_t maxHeight = 0;
    bool evenCells = false;  // every cell interior maxWidth x maxHeight
};

// The marks of a line are evenly spaced but for one mark that seems
// missing: between two marks twice the spacing apart, where the cells on
// either side are read as one, or one spacing past the last mark, where
// the ink of a whole cell row lies in no cell. It names the cause of the
// warnings that only follow from it (the ink in no cell, the grid lines'
// guide colour in the merged cells), and stands in their place.
struct MissingMark {
    SheetLine line = SheetLine::Row0;
    std::int32_t spacing = 0;  // from one mark to the next
    std::int32_t at = -1;      // where along the line the mark seems missing
    // The first cell row (column) that the missing mark touches, numbered
    // as if it were there: merged with the next, or lost past the last mark.
    std::int32_t cell = 0;
    bool pastLast = false;        // past the last mark, rather than between two
    std::int32_t mergedSize = 0;  // between two: the merged interior's height (width)
    std::int32_t lostInk = 0;     // past the last: the lost cells' ink, in pixels
};

// In the order that the manual lists them.
using SheetWarning =
    std::variant<ShortKey, EqualKeyColours, NoCellColumns, NoCellRows, OffKeyInCells, SnappedToKey,
                 NoKey, MisplacedKey, MarksEverywhere, NeighbouringMarks, MissingMark,
                 NearMissMarks, InkOutsideCells, DegenerateGrid,
                 // The causes that stand in for others' warnings.
                 ScaledSheet, LossySheet, KeyOutOfOrder>;

}  // namespace cellpack
