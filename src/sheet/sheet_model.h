// SPDX-License-Identifier: MIT
// The sheet as cellpack understood it: its key, its grid and every cell's
// trimmed box, found in one pass over the pixels, and the warnings that the
// key and the grid call for. Every output reads this one record: the packed
// file's size and rows come from its boxes, the C source from the packed
// bytes, the annotated picture from the boxes and the grid.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"
#include "sheet/layout.h"
#include "sheet/sheet_progress.h"
#include "sheet/sheet_warnings.h"
#include "sheet/trim.h"

namespace cellpack {

struct SheetModel {
    std::int32_t width = 0;  // the sheet's size in pixels
    std::int32_t height = 0;
    KeyColours key;
    SheetGrid grid;
    // The box of cell number n at index n. Left empty for a grid of more
    // than kMaxTrimmedCells cells, which no output can use.
    std::vector<CellBox> boxes;
    std::vector<SheetWarning> warnings;  // about the key and the grid, in the order found
    // Where the key was read: the top of the rightmost column, unless a
    // trial reading (cause_checks) moved it there from keyTop, or cropped
    // the canvas at keyColumn.
    std::int32_t keyColumn = 0;
    std::int32_t keyTop = 0;

    bool trimmed() const { return static_cast<std::int32_t>(boxes.size()) == grid.cells; }
};

// A packed cell file holds at most 255 cells; a grid far beyond that (a
// row of marks with every pixel a mark can give millions) is not worth a
// box per cell, whose memory would then rival the pixels'.
inline constexpr std::int32_t kMaxTrimmedCells = 65536;

// Reads the sheet once: its key, its grid (telling `progress` as the scans
// end) and the box of every cell in visiting order, and checks the key and
// the grid for what is legal but most likely a mistake.
SheetModel readSheetModel(const Bitmap& bitmap, SheetProgress& progress);

// The same reading of the sheet as it would be with its key moved to the
// top of the rightmost column from `keyTop` in column `keyColumn`, and the
// canvas cropped right of that column, without changing a pixel: the key
// colours read from there, that column the last column mark, the pixels
// the key leaves empty, and nothing right of it.
SheetModel readSheetModelWithKeyAt(const Bitmap& bitmap, std::int32_t keyColumn,
                                   std::int32_t keyTop);

// A cell's interior in sheet coordinates: the pixels strictly between its
// separators. Its local pixel (0, 0) is (left, top).
struct CellInterior {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

inline CellInterior cellInterior(const SheetGrid& grid, std::int32_t cellNumber) {
    const std::int32_t i = cellNumber / grid.columns;
    const std::int32_t j = cellNumber % grid.columns;
    return {grid.columnSeparators[static_cast<std::size_t>(j)] + 1,
            grid.rowSeparators[static_cast<std::size_t>(i)] + 1, interiorWidth(grid, j),
            interiorHeight(grid, i)};
}

}  // namespace cellpack
