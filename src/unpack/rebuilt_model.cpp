// SPDX-License-Identifier: MIT
#include "unpack/rebuilt_model.h"

#include <algorithm>

namespace cellpack {
namespace {

std::vector<std::int32_t> marksFrom(std::int32_t origin, std::int32_t count, std::int32_t cell) {
    std::vector<std::int32_t> marks;
    for (std::int32_t k = 0; k <= count; ++k) marks.push_back(origin + k * (cell + 1));
    return marks;
}

CellBox boxOf(const CellRecord& record, const SheetPlan& plan) {
    CellBox box;
    if (cellRecordIsEmpty(&record)) {
        box.minx = plan.cellWidth;
        box.miny = plan.cellHeight;
    } else {
        box.minx = record.minx;
        box.miny = record.miny;
        box.maxx = record.minx + record.width - 1;
        box.maxy = record.miny + record.height - 1;
    }
    box.deriveSizes();
    return box;
}

// At most 255 cell columns of 255 pixels and their marks: 65281 pixels,
// within the 65535 a side that a sheet may have; the same for rows.
void sizeSheet(SheetPlan& plan) {
    plan.width = plan.originX + plan.columns * (plan.cellWidth + 1) + 1;
    plan.height = std::max(plan.originY + plan.rows * (plan.cellHeight + 1) + 1, 5);
}

}  // namespace

SheetPlan planGrid(std::int32_t columns, std::int32_t rows, std::int32_t cellWidth,
                   std::int32_t cellHeight) {
    SheetPlan plan;
    plan.columns = columns;
    plan.rows = rows;
    plan.cellWidth = cellWidth;
    plan.cellHeight = cellHeight;
    sizeSheet(plan);
    return plan;
}

std::int32_t defaultColumns(std::int32_t cellCount) {
    for (std::int32_t d = 1; d <= cellCount; ++d)
        if (cellCount % d == 0 && d * d >= cellCount) return d;
    return 1;
}

SheetPlan planSheet(const CellFile& file, std::int32_t columns) {
    SheetPlan plan;
    plan.cellWidth = file.maxWidth;
    plan.cellHeight = file.maxHeight;
    if (file.cellCount > 0) {
        if (columns < 1 || file.cellCount % columns != 0) columns = defaultColumns(file.cellCount);
        plan.columns = columns;
        plan.rows = file.cellCount / columns;
    } else if (file.maxHeight == 0 || file.maxWidth > 0) {
        // One cell column and no cell row: row 0 marks x = 0 and x =
        // maxWidth + 1 (the key column), and (0, 0) is column 0's only mark.
        plan.columns = 1;
        plan.rows = 0;
        plan.cellHeight = 0;
        plan.dropsMaxHeight = file.maxHeight > 0;
    } else {
        // No cell column and one cell row maxHeight high. Row 0's only mark
        // is the key pixel, so (0, 0) must not be one and the row marks in
        // column 0 start at y = 1; the key column is then x = 1.
        plan.columns = 0;
        plan.rows = 1;
        plan.originX = 1;
        plan.originY = 1;
    }
    sizeSheet(plan);
    return plan;
}

SheetModel plannedModel(const SheetPlan& plan, const KeyColours& key) {
    SheetModel model;
    model.width = plan.width;
    model.height = plan.height;
    model.key = key;
    SheetGrid& grid = model.grid;
    grid.columnSeparators = marksFrom(plan.originX, plan.columns, plan.cellWidth);
    grid.rowSeparators = marksFrom(plan.originY, plan.rows, plan.cellHeight);
    grid.columns = plan.columns;
    grid.rows = plan.rows;
    grid.cells = plan.columns * plan.rows;
    grid.maxWidth = plan.columns > 0 ? plan.cellWidth : 0;
    grid.maxHeight = plan.rows > 0 ? plan.cellHeight : 0;
    return model;
}

SheetModel rebuiltModel(const CellFile& file, const SheetPlan& plan, const KeyColours& key) {
    SheetModel model = plannedModel(plan, key);
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record))
        model.boxes.push_back(boxOf(record, plan));
    return model;
}

void reportPackedCells(const CellFile& file, const SheetModel& model, SheetProgress& progress) {
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        progress.cellStarted(record.index, model.boxes[static_cast<std::size_t>(record.index)]);
        for (std::int32_t r = 0; r < record.height; ++r) {
            const std::uint8_t* row = record.rows + static_cast<std::size_t>(r) *
                                                        static_cast<std::size_t>(record.rowBytes);
            char* preview = progress.previewRow(4 * record.rowBytes);
            for (std::int32_t b = 0; b < record.rowBytes; ++b) {
                for (int k = 0; k < 4; ++k)
                    preview[4 * b + k] = static_cast<char>('0' + ((row[b] >> (6 - 2 * k)) & 3));
            }
            progress.previewRowDone();
        }
    }
}

bool hasPaddingCodes(const CellRecord& record) {
    const std::int32_t used = record.width % 4;
    if (cellRecordIsEmpty(&record) || used == 0) return false;
    const unsigned paddingBits = (1u << (2 * (4 - used))) - 1;  // the low bits of the last byte
    for (std::int32_t r = 0; r < record.height; ++r) {
        const std::size_t last =
            static_cast<std::size_t>(r + 1) * static_cast<std::size_t>(record.rowBytes) - 1;
        if ((record.rows[last] & paddingBits) != 0) return true;
    }
    return false;
}

}  // namespace cellpack
