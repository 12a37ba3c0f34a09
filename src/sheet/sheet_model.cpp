// SPDX-License-Identifier: MIT
#include "sheet/sheet_model.h"

#include "sheet/sheet_causes.h"
#include "sheet/sheet_checks.h"

namespace cellpack {
namespace {

std::vector<CellBox> trimEveryCell(const Bitmap& bitmap, const SheetGrid& grid,
                                   const KeyColours& key) {
    std::vector<CellBox> boxes;
    if (grid.cells > kMaxTrimmedCells) return boxes;
    boxes.reserve(static_cast<std::size_t>(grid.cells));
    for (std::int32_t i = 0; i < grid.rows; ++i)
        for (std::int32_t j = 0; j < grid.columns; ++j)
            boxes.push_back(trimCell(bitmap, grid, key, i, j));
    return boxes;
}

}  // namespace

SheetModel readSheetModel(const Bitmap& bitmap, SheetProgress& progress) {
    SheetModel model;
    model.width = bitmap.width;
    model.height = bitmap.height;
    model.key = readKeyColours(bitmap);
    model.grid = buildSheetGrid(bitmap, model.key.separator, progress);
    checkKey(bitmap, model.key, model.warnings);
    checkMarks(bitmap, model.key, model.grid, model.warnings);
    model.boxes = trimEveryCell(bitmap, model.grid, model.key);
    checkCells(bitmap, model, model.warnings);
    checkCauses(bitmap, model, model.warnings);
    return model;
}

}  // namespace cellpack
