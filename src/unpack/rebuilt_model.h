// SPDX-License-Identifier: MIT
// The sheet that cellunpack rebuilds from a packed cell file: where its grid
// goes, and the sheet model it stands for, so the report and the writers
// read a packed file the way they read a sheet.
#pragma once

#include <cstdint>

#include "cellpack/cellfile.h"
#include "sheet/sheet_model.h"
#include "sheet/sheet_progress.h"

namespace cellpack {

// Where the rebuilt sheet puts its grid. Column marks in row 0 stand at
// originX + k * (cellWidth + 1) for k = 0 .. columns, the last of them being
// the key column; row marks in column 0 at originY + k * (cellHeight + 1)
// for k = 0 .. rows. Every cell interior is cellWidth x cellHeight, the
// file's maxWidth x maxHeight, so the rebuilt grid has the file's maxima.
struct SheetPlan {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t originX = 0;  // 0, or 1 when (0, 0) must not be a mark
    std::int32_t originY = 0;
    std::int32_t width = 0;   // of the whole sheet, key column included
    std::int32_t height = 0;  // at least 5, so the key column holds the whole key
    // Set when the header cannot be reproduced by any sheet (no cells, yet
    // both maxWidth and maxHeight above 0); the plan then keeps maxWidth.
    bool dropsMaxHeight = false;
};

// The smallest divisor of `cellCount` whose square is at least the count,
// so the grid is as square as the count allows; 1 for no cells.
std::int32_t defaultColumns(std::int32_t cellCount);

// The grid for `columns` cell columns (the default when it does not divide
// the cell count); a file with no cells gets the one grid that gives back
// its maxima and `columns` is not used.
SheetPlan planSheet(const CellFile& file, std::int32_t columns);

// The plan of `columns` x `rows` cells of cellWidth x cellHeight, its
// marks from (0, 0): the sheet's size follows from them.
SheetPlan planGrid(std::int32_t columns, std::int32_t rows, std::int32_t cellWidth,
                   std::int32_t cellHeight);

// The model of the sheet drawn by `plan` in the colours of `key`, its grid
// alone: no box yet.
SheetModel plannedModel(const SheetPlan& plan, const KeyColours& key);

// The model of the sheet drawn by `plan` in the colours of `key`: the grid
// that cellpack finds on it, and every record's box in the cell's own
// coordinates (an empty record as the box of an empty cell of the full
// interior, as trimming leaves it).
SheetModel rebuiltModel(const CellFile& file, const SheetPlan& plan, const KeyColours& key);

// Tells `progress` every record as cellpack's report tells its cell: the
// box, then one preview row per packed row, the padding positions included.
void reportPackedCells(const CellFile& file, const SheetModel& model, SheetProgress& progress);

// True when a padding position of a packed row (right of the box in a
// row's last byte) holds a code other than 0.
bool hasPaddingCodes(const CellRecord& record);

}  // namespace cellpack
