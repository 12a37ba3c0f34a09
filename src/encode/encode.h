// Cell trimming and pixel coding: the box around a cell's drawn pixels, and
// its rows packed as 2-bit pixel codes, four to a byte, with a character
// preview of every packed row.
#pragma once

#include <cstdint>
#include <span>

#include "image/bitmap.h"
#include "console/console.h"
#include "layout/layout.h"

namespace cellpack {

// A cell's box in the cell's own coordinates (0, 0 is the first interior
// pixel). An empty cell keeps the start values: minx and miny the interior
// size, maxx and maxy -1, so its height is 0 or less.
struct CellBox {
    std::int32_t minx = 0;
    std::int32_t miny = 0;
    std::int32_t maxx = -1;
    std::int32_t maxy = -1;
    std::int32_t width = 0;     // maxx - minx + 1
    std::int32_t height = 0;    // maxy - miny + 1
    std::int32_t rowBytes = 0;  // (width + 3) / 4, truncated toward zero

    bool empty() const { return height <= 0; }
};

struct PixelCode {
    std::uint8_t code;  // 0 to 3
    char preview;       // '3', '2', '1', '0', or 'X' for a colour outside the key
};

// The box around the drawn pixels (those not of the separator colour) of
// the cell in cell row i, cell column j.
CellBox trimCell(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                 std::int32_t i, std::int32_t j);

// The code of a colour: compared with code3, code2, code1, code0 in that
// order, the first match deciding; any other colour is code 0 shown as 'X'.
PixelCode codePixel(const KeyColours& key, COLORREF colour);

// The pixels of one cell's box whose colour is none of the five key colours.
// They pack as code 0 and show as 'X', as holes do, but unlike a hole such a
// pixel was drawn, most often with a shade a little off a key colour.
struct ForeignPixels {
    std::int32_t count = 0;
    std::int32_t x = -1;  // the first of them, row by row, in the cell's own coordinates
    std::int32_t y = -1;
    COLORREF colour = 0;
};

// Codes the box of cell (i, j) into `box.height` packed rows of
// `box.rowBytes` bytes at `writePosition`, advancing it, and prints one
// preview row per packed row. Positions right of the box in a row's last
// byte are coded as code0. An empty cell writes and prints nothing.
// `foreign` receives the cell's pixels of no key colour.
void packCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                  std::int32_t i, std::int32_t j, const CellBox& box,
                  std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& console,
                  ForeignPixels& foreign);

// The same, for a caller that has no use for the foreign pixels.
inline void packCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                         std::int32_t i, std::int32_t j, const CellBox& box,
                         std::span<std::uint8_t> buffer, std::int32_t& writePosition,
                         Console& console) {
    ForeignPixels ignored;
    packCellRows(bitmap, grid, key, i, j, box, buffer, writePosition, console, ignored);
}

}  // namespace cellpack
