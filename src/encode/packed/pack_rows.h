// SPDX-License-Identifier: MIT
// Packing a cell's box as 2-bit pixel codes, four to a byte, with a
// character preview of every packed row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/packed/off_key.h"
#include "encode/packed/packed_writer.h"
#include "image/bitmap.h"
#include "sheet/layout.h"
#include "sheet/sheet_progress.h"
#include "sheet/trim.h"

namespace cellpack {

// The pixels of one cell's box whose colour is none of the five key colours.
// They pack as code 0 and show as 'X', as holes do, but unlike a hole such a
// pixel was drawn, most often with a shade a little off a key colour.
struct OffKeyPixels {
    std::int32_t count = 0;
    std::int32_t x = -1;  // the first of them, row by row, in the cell's own coordinates
    std::int32_t y = -1;
    Colour colour = 0;
};

// Where a cell's pixels are: its interior's (0, 0) in memory, the pixels
// from one row to the next, and the place of that pixel on the sheet. The
// rows need not belong to a whole decoded sheet; any run of rows that holds
// the cell will do.
struct CellPixels {
    const Colour* origin = nullptr;
    std::int32_t stride = 0;
    std::int32_t sheetX = 0;
    std::int32_t sheetY = 0;

    // The first pixel of the cell's row y, x = 0.
    const Colour* row(std::int32_t y) const {
        return origin + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(stride);
    }
};

// The pixels of cell (i, j) of `grid` on `bitmap`.
CellPixels cellPixels(const Bitmap& bitmap, const SheetGrid& grid, std::int32_t i, std::int32_t j);

// One cell to pack: its box, where its pixels are, the key that codes them,
// and the file its packed rows go to.
struct CellJob {
    const CellBox& box;
    CellPixels pixels;
    const KeyColours& key;
    PackedWriter& out;
};

// Codes the job's box into `box.height` packed rows of `box.rowBytes` bytes
// at the writer's position, moving it past them, and hands `progress` one
// preview row per packed row. Positions right of the box in a row's last
// byte are coded as code0. An empty cell writes nothing. `offKey` receives
// the cell's pixels of no key colour; each of them is also added to
// `sheetTally` when it is given.
void packCellRows(const CellJob& job, SheetProgress& progress, OffKeyPixels& offKey,
                  OffKeyTally* sheetTally = nullptr);

}  // namespace cellpack
