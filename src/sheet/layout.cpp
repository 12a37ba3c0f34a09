// SPDX-License-Identifier: MIT
#include "sheet/layout.h"

#include "sheet/sheet_progress.h"

namespace cellpack {

// The separator is read from the right end of row 0, so scanning row 0 for that colour finds at
// least this pixel, and it is the last column mark.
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

// With x at the last column and top 0 this reads the same pixels as readKeyColours. With a lower
// top, the key's first pixel is not on row 0, so a scan of that row need not end at x;
// endGridAtKey makes the grid end there.
KeyColours readKeyColoursAt(const Bitmap& bitmap, std::int32_t x, std::int32_t top) {
    KeyColours key;
    key.separator = pixelAt(bitmap, x, top);
    key.code3 = pixelAt(bitmap, x, top + 1);
    key.code2 = pixelAt(bitmap, x, top + 2);
    key.code1 = pixelAt(bitmap, x, top + 3);
    key.code0 = pixelAt(bitmap, x, top + 4);
    return key;
}

// The index is the distance from the top of the key column, so keyPixels must be filled from the
// top down.
KeyColours readKeyColours(const SheetLines& lines) {
    KeyColours key;
    key.separator = lines.keyPixels[0];
    key.code3 = lines.keyPixels[1];
    key.code2 = lines.keyPixels[2];
    key.code1 = lines.keyPixels[3];
    key.code0 = lines.keyPixels[4];
    return key;
}

namespace {

// onLine is called twice for each position and must give the same colour both times, or the
// reserved size is wrong.
template <class OnLine>
std::vector<std::int32_t> separatorsAlong(std::int32_t length, OnLine onLine, Colour separator) {
    // Count first so the array is allocated once at its exact size.
    std::size_t count = 0;
    for (std::int32_t p = 0; p < length; ++p) count += onLine(p) == separator;
    std::vector<std::int32_t> positions;
    positions.reserve(count);
    for (std::int32_t p = 0; p < length; ++p)
        if (onLine(p) == separator) positions.push_back(p);
    return positions;
}

}  // namespace

std::vector<std::int32_t> scanSeparators(const Bitmap& bitmap, SheetLine line, Colour separator) {
    const bool alongRow = line == SheetLine::Row0;
    const std::int32_t length = alongRow ? bitmap.width : bitmap.height;
    return separatorsAlong(
        length,
        [&](std::int32_t p) { return alongRow ? pixelAt(bitmap, p, 0) : pixelAt(bitmap, 0, p); },
        separator);
}

namespace {

// Each cell lies between two marks: marks at 0, 9 and 18 give 2 cells, and a lone mark gives 0.
std::int32_t cellCount(const std::vector<std::int32_t>& separators) {
    return separators.empty() ? 0 : static_cast<std::int32_t>(separators.size()) - 1;
}

// Neither mark counts towards the gap, so marks at 0 and 9 leave 8 pixels and neighbouring marks
// leave 0. Fewer than two marks also give 0.
std::int32_t largestGap(const std::vector<std::int32_t>& separators) {
    std::int32_t largest = 0;
    for (std::size_t k = 1; k < separators.size(); ++k) {
        const std::int32_t gap = separators[k] - separators[k - 1] - 1;
        if (gap > largest) largest = gap;
    }
    return largest;
}

// Both lines scanned by `scan`, with the steps told as they end.
template <class Scan>
SheetGrid gridOf(Scan scan, SheetProgress& progress) {
    SheetGrid grid;
    progress.countingColumns();
    grid.columnSeparators = scan(SheetLine::Row0);
    grid.columns = cellCount(grid.columnSeparators);
    progress.columnsCounted(grid.columns);

    progress.countingRows();
    grid.rowSeparators = scan(SheetLine::Column0);
    grid.rows = cellCount(grid.rowSeparators);
    progress.rowsCounted(grid.rows);

    grid.cells = grid.rows * grid.columns;
    grid.maxHeight = largestGap(grid.rowSeparators);
    grid.maxWidth = largestGap(grid.columnSeparators);
    // Told last, since the grid it passes on must have every field filled in.
    progress.gridMeasured(grid);
    return grid;
}

}  // namespace

SheetGrid buildSheetGrid(const Bitmap& bitmap, Colour separator, SheetProgress& progress) {
    return gridOf([&](SheetLine line) { return scanSeparators(bitmap, line, separator); },
                  progress);
}

SheetGrid buildSheetGrid(const SheetLines& lines, Colour separator, SheetProgress& progress) {
    return gridOf(
        [&](SheetLine line) {
            // SheetLines::at does not check its index, so row0 must hold width pixels and column0
            // height pixels.
            return separatorsAlong(
                lines.length(line), [&](std::int32_t p) { return lines.at(line, p); }, separator);
        },
        progress);
}

// For example, marks 0, 9, 18, 27 with x = 20 become 0, 9, 18, 20: 3 columns, widest interior
// still 8.
void endGridAtKey(SheetGrid& grid, std::int32_t x) {
    std::vector<std::int32_t>& marks = grid.columnSeparators;
    std::erase_if(marks, [x](std::int32_t p) { return p > x; });
    // The marks are in increasing order, so after the erase the last is the largest not beyond x,
    // and appending x keeps the order.
    if (marks.empty() || marks.back() != x) marks.push_back(x);
    // All that derives from the column marks is worked out again; rows and maxHeight depend on
    // column 0 alone and stay.
    grid.columns = cellCount(marks);
    grid.cells = grid.rows * grid.columns;
    grid.maxWidth = largestGap(marks);
}

}  // namespace cellpack
