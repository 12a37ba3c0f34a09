// SPDX-License-Identifier: MIT
#include "sheet/layout.h"

#include "sheet/sheet_progress.h"

namespace cellpack {

KeyColours readKeyColours(const Bitmap& bitmap) {
    const std::int32_t keyX = bitmap.width - 1;
    KeyColours key;
    key.separator = pixelAt(bitmap, keyX, 0);
    key.code3 = pixelAt(bitmap, keyX, 1);
    key.code2 = pixelAt(bitmap, keyX, 2);
    key.code1 = pixelAt(bitmap, keyX, 3);
    key.code0 = pixelAt(bitmap, keyX, 4);
    return key;
}

KeyColours readKeyColoursAt(const Bitmap& bitmap, std::int32_t x, std::int32_t top) {
    KeyColours key;
    key.separator = pixelAt(bitmap, x, top);
    key.code3 = pixelAt(bitmap, x, top + 1);
    key.code2 = pixelAt(bitmap, x, top + 2);
    key.code1 = pixelAt(bitmap, x, top + 3);
    key.code0 = pixelAt(bitmap, x, top + 4);
    return key;
}

std::vector<std::int32_t> scanSeparators(const Bitmap& bitmap, SheetLine line, Colour separator) {
    const bool alongRow = line == SheetLine::Row0;
    const std::int32_t length = alongRow ? bitmap.width : bitmap.height;
    auto onLine = [&](std::int32_t p) {
        return alongRow ? pixelAt(bitmap, p, 0) : pixelAt(bitmap, 0, p);
    };
    // Count first so the array is allocated once at its exact size.
    std::size_t count = 0;
    for (std::int32_t p = 0; p < length; ++p) count += onLine(p) == separator;
    std::vector<std::int32_t> positions;
    positions.reserve(count);
    for (std::int32_t p = 0; p < length; ++p)
        if (onLine(p) == separator) positions.push_back(p);
    return positions;
}

namespace {

std::int32_t cellCount(const std::vector<std::int32_t>& separators) {
    return separators.empty() ? 0 : static_cast<std::int32_t>(separators.size()) - 1;
}

std::int32_t largestGap(const std::vector<std::int32_t>& separators) {
    std::int32_t largest = 0;
    for (std::size_t k = 1; k < separators.size(); ++k) {
        const std::int32_t gap = separators[k] - separators[k - 1] - 1;
        if (gap > largest) largest = gap;
    }
    return largest;
}

}  // namespace

SheetGrid buildSheetGrid(const Bitmap& bitmap, Colour separator, SheetProgress& progress) {
    SheetGrid grid;
    progress.countingColumns();
    grid.columnSeparators = scanSeparators(bitmap, SheetLine::Row0, separator);
    grid.columns = cellCount(grid.columnSeparators);
    progress.columnsCounted(grid.columns);

    progress.countingRows();
    grid.rowSeparators = scanSeparators(bitmap, SheetLine::Column0, separator);
    grid.rows = cellCount(grid.rowSeparators);
    progress.rowsCounted(grid.rows);

    grid.cells = grid.rows * grid.columns;
    grid.maxHeight = largestGap(grid.rowSeparators);
    grid.maxWidth = largestGap(grid.columnSeparators);
    progress.gridMeasured(grid);
    return grid;
}

void endGridAtKey(SheetGrid& grid, std::int32_t x) {
    std::vector<std::int32_t>& marks = grid.columnSeparators;
    std::erase_if(marks, [x](std::int32_t p) { return p > x; });
    if (marks.empty() || marks.back() != x) marks.push_back(x);
    grid.columns = cellCount(marks);
    grid.cells = grid.rows * grid.columns;
    grid.maxWidth = largestGap(marks);
}

}  // namespace cellpack
