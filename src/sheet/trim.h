// SPDX-License-Identifier: MIT
// Cell trimming: the box around a cell's drawn pixels, those not of the
// separator colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"
#include "sheet/layout.h"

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
    // Sets width, height and rowBytes from the bounds: the one place they
    // are derived, for trimmed boxes and boxes read back from a file alike.
    void deriveSizes() {
        width = maxx - minx + 1;
        height = maxy - miny + 1;
        rowBytes = (width + 3) / 4;
    }
};

// The box around the drawn pixels of the cell in cell row i, cell column j.
CellBox trimCell(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key, std::int32_t i,
                 std::int32_t j);

// The same for a cell interior of `width` x `height` pixels whose row y
// starts at origin + y * stride: any run of rows that holds the cell.
CellBox trimCellAt(const Colour* origin, std::ptrdiff_t stride, std::int32_t width,
                   std::int32_t height, Colour separator);

}  // namespace cellpack
