// SPDX-License-Identifier: MIT
// Packing a cell's box as 2-bit pixel codes, four to a byte, with a
// character preview of every packed row.
#pragma once

#include <cstdint>
#include <span>

#include "encode/packed/off_key.h"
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
    COLORREF colour = 0;
};

// Codes the box of cell (i, j) into `box.height` packed rows of
// `box.rowBytes` bytes at `writePosition`, advancing it, and hands
// `progress` one preview row per packed row. Positions right of the box in
// a row's last byte are coded as code0. An empty cell writes nothing.
// `offKey` receives the cell's pixels of no key colour; each of them is
// also added to `sheetTally` when it is given.
void packCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                  std::int32_t i, std::int32_t j, const CellBox& box,
                  std::span<std::uint8_t> buffer, std::int32_t& writePosition,
                  SheetProgress& progress, OffKeyPixels& offKey, OffKeyTally* sheetTally = nullptr);

}  // namespace cellpack
