// SPDX-License-Identifier: MIT
#include "sheet/sheet_model.h"

#include "sheet/cause_checks.h"
#include "sheet/sheet_causes.h"
#include "sheet/sheet_checks.h"

namespace cellpack {
namespace {

// Turns a bitmap into a sheet model. The key is read first, because its separator colour is what
// the grid is built from. Both readings then share one tail of checks and trimming, and differ in
// where the key lies, where the grid ends and whether progress is told.
std::vector<CellBox> trimEveryCell(const Bitmap& bitmap, const SheetGrid& grid,
                                   const KeyColours& key) {
    std::vector<CellBox> boxes;
    // The empty result makes trimmed() false, which checkCells takes as its cue to return early.
    if (grid.cells > kMaxTrimmedCells) return boxes;
    boxes.reserve(static_cast<std::size_t>(grid.cells));
    // Row by row, to match cellInterior's numbering: with 3 columns, box 4 is row 1, column 1.
    for (std::int32_t i = 0; i < grid.rows; ++i)
        for (std::int32_t j = 0; j < grid.columns; ++j)
            boxes.push_back(trimCell(bitmap, grid, key, i, j));
    return boxes;
}

// The checks of a read key and grid, and every cell's box.
void finishReading(const Bitmap& bitmap, SheetModel& model) {
    checkKey(bitmap, model.key, model.warnings);
    checkMarks(bitmap, model.key, model.grid, model.warnings);
    model.boxes = trimEveryCell(bitmap, model.grid, model.key);
    // Needs the boxes, and the mark warnings already listed, since it may drop NeighbouringMarks
    // or yield to MarksEverywhere.
    checkCells(bitmap, model, model.warnings);
    checkMissingMarks(bitmap, model, model.warnings);
    checkCauses(bitmap, model, model.warnings);
}

}  // namespace

SheetModel readSheetModel(const Bitmap& bitmap, SheetProgress& progress) {
    SheetModel model;
    model.width = bitmap.width;
    model.height = bitmap.height;
    model.keyColumn = bitmap.width - 1;
    model.key = readKeyColours(bitmap);
    model.grid = buildSheetGrid(bitmap, model.key.separator, progress);
    finishReading(bitmap, model);
    return model;
}

SheetModel readSheetModelWithKeyAt(const Bitmap& bitmap, std::int32_t keyColumn,
                                   std::int32_t keyTop) {
    SheetProgress quiet;
    SheetModel model;
    model.width = keyColumn + 1;
    model.height = bitmap.height;
    model.keyColumn = keyColumn;
    model.keyTop = keyTop;
    model.key = readKeyColoursAt(bitmap, keyColumn, keyTop);
    model.grid = buildSheetGrid(bitmap, model.key.separator, quiet);
    // Must precede finishReading, which trims and checks by this grid.
    endGridAtKey(model.grid, keyColumn);
    finishReading(bitmap, model);
    return model;
}

}  // namespace cellpack
