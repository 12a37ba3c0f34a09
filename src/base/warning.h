// SPDX-License-Identifier: MIT
// One record for every warning a run gives, whoever finds it: a decoder
// (something it passed over in the file, BMP alpha it ignored) or the checks
// of the sheet (its key, its grid, its pixels). A warning never changes the
// packed file; src/report turns it into its line on standard error and the
// command line decides what it means for the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cellpack {

enum class WarningKind {
    DecoderNote,        // the decoder's own words about the file, in `text`
    IgnoredAlpha,       // a BMP whose alpha holds both transparent and opaque pixels
    ShortKey,           // the sheet is less than 5 pixels high; `count` is its height
    EqualKeyColours,    // `keys` share `colour`
    NoCellColumns,      // row 0 holds no separator pixel besides the key's own
    NoCellRows,         // column 0 holds `count` (0 or 1) separator pixels; the one at `onSheet.y`
    OffKeyPixels,       // `count` pixels in `cells` cells are of none of the five key colours
    NoKey,              // the five key pixels, in column `keyColumn`, are all `colour`
    MarksEverywhere,    // `count` of the `total` pixels of `line` are marks; `places` the others
    NeighbouringMarks,  // `count` pairs of marks side by side on `line`; `places` the first of each
    NearMissMarks,      // `line` has no mark (or `total` > 1 marks and a few more) but
                        // `count` pixels within a shade of `colour`
    InkOutsideCells,    // `count` pixels of a code colour lie in no cell; `places` where
    DegenerateGrid,     // `cells` of `total` cells are empty or thin, `count` ink pixels outside
};

enum class SheetLine { Row0, Column0 };

// The five entries of the key column, from the top.
enum class KeyEntry { Separator, Code3, Code2, Code1, Code0 };

// A pixel's place, in sheet coordinates or in a cell's own.
struct Place {
    std::int32_t x = -1;
    std::int32_t y = -1;
};

// A colour that a warning names, how many pixels have it, and the key
// colour it comes closest to.
struct ColourTally {
    std::uint32_t colour = 0;
    std::int32_t count = 0;
    KeyEntry nearest = KeyEntry::Separator;
    std::uint32_t nearestColour = 0;
};

// Every pixel a warning is about is kept, up to this many: the first few
// are named in its line, all of them ringed in the annotated picture.
inline constexpr std::int32_t kPlacesKept = 65536;

// Only the fields of the warning's kind are set.
struct Warning {
    WarningKind kind = WarningKind::DecoderNote;
    std::string text;
    SheetLine line = SheetLine::Row0;
    std::int32_t count = 0;
    std::int32_t cells = 0;
    std::int32_t total = 0;
    std::int32_t cell = -1;    // the first cell concerned, by its number
    Place inCell;              // the first pixel concerned, in that cell's coordinates
    Place onSheet;             // the same pixel in the sheet's coordinates
    std::uint32_t colour = 0;  // a colour value as the decoders give it
    std::vector<KeyEntry> keys;
    // The colours concerned, most common first (OffKeyPixels, NearMissMarks),
    // or the five key colours from the top (DegenerateGrid).
    std::vector<ColourTally> colours;
    std::int32_t distinctColours = 0;  // OffKeyPixels: how many different ones
    std::int32_t keyColumn = -1;       // NoKey, DegenerateGrid: x of the column read as key
    std::vector<Place> places;         // in sheet coordinates, up to kPlacesKept
};

}  // namespace cellpack
