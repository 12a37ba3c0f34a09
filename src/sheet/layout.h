// SPDX-License-Identifier: MIT
// The sheet's legend and grid: the five key colours at the top of the
// rightmost pixel column, and the separator positions in row 0 and column 0.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace cellpack {

// Initialised to the default palette (magenta separator over a four-level
// grey scale); readKeyColours always overwrites every field.
struct KeyColours {
    Colour separator = 0x00FF00FF;
    Colour code3 = 0x00000000;
    Colour code2 = 0x00808080;
    Colour code1 = 0x00C0C0C0;
    Colour code0 = 0x00FFFFFF;
};

struct SheetGrid {
    std::vector<std::int32_t> columnSeparators;  // x of each separator pixel of row 0
    std::vector<std::int32_t> rowSeparators;     // y of each separator pixel of column 0
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t cells = 0;
    std::int32_t maxWidth = 0;   // widest untrimmed cell interior
    std::int32_t maxHeight = 0;  // tallest untrimmed cell interior
};

// The two lines that hold the grid's marks.
enum class SheetLine { Row0, Column0 };

// The five entries of the key column, from the top.
enum class KeyEntry { Separator, Code3, Code2, Code1, Code0 };

// A pixel's place, in sheet coordinates or in a cell's own.
struct Place {
    std::int32_t x = -1;
    std::int32_t y = -1;
};

class SheetProgress;

KeyColours readKeyColours(const Bitmap& bitmap);

// The pixels the key and the grid are read from, without the rest of the
// sheet: the top of the rightmost column, row 0 and column 0. A sheet read
// a band at a time reads these first.
struct SheetLines {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Colour keyPixels[5] = {kOutsideImage, kOutsideImage, kOutsideImage, kOutsideImage,
                           kOutsideImage};  // kOutsideImage below a short sheet
    std::vector<Colour> row0;               // width pixels
    std::vector<Colour> column0;            // height pixels

    Colour at(SheetLine line, std::int32_t p) const {
        return line == SheetLine::Row0 ? row0[static_cast<std::size_t>(p)]
                                       : column0[static_cast<std::size_t>(p)];
    }
    std::int32_t length(SheetLine line) const { return line == SheetLine::Row0 ? width : height; }
};

// readKeyColours and buildSheetGrid over those pixels alone: the same key
// and grid as from the whole sheet.
KeyColours readKeyColours(const SheetLines& lines);
SheetGrid buildSheetGrid(const SheetLines& lines, Colour separator, SheetProgress& progress);

// The five key colours read from column x, from `top` down.
KeyColours readKeyColoursAt(const Bitmap& bitmap, std::int32_t x, std::int32_t top);

// Positions along row 0 or column 0 whose pixel equals `separator`, in
// increasing order, one per pixel.
std::vector<std::int32_t> scanSeparators(const Bitmap& bitmap, SheetLine line, Colour separator);

// Scans both lines and derives the counts and largest interiors, telling
// `progress` each step as it ends. A line with no separator at all gives 0
// cell rows or columns rather than -1, so no count is ever negative.
SheetGrid buildSheetGrid(const Bitmap& bitmap, Colour separator, SheetProgress& progress);

// Makes column x the grid's last column mark, as the key's top pixel is:
// marks right of it dropped, and it added when it is none.
void endGridAtKey(SheetGrid& grid, std::int32_t x);

// Interior size of cell column j and cell row i.
inline std::int32_t interiorWidth(const SheetGrid& grid, std::int32_t j) {
    return grid.columnSeparators[static_cast<std::size_t>(j) + 1] -
           grid.columnSeparators[static_cast<std::size_t>(j)] - 1;
}
inline std::int32_t interiorHeight(const SheetGrid& grid, std::int32_t i) {
    return grid.rowSeparators[static_cast<std::size_t>(i) + 1] -
           grid.rowSeparators[static_cast<std::size_t>(i)] - 1;
}

}  // namespace cellpack
