// cellunpack: a packed cell file read back into the cell blocks of
// cellpack's report and into a cell sheet that cellpack packs into the same
// file again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cellpack/cellfile.h"
#include "console/console.h"
#include "unpack/unpack_options.h"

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

// The rebuilt sheet as a 24-bit BMP: the grid marks, the default key
// (magenta separator, then black, grey, light grey and white for codes 3 to
// 0), every box drawn at its minx, miny in the colours of its codes, and the
// separator colour everywhere else.
std::vector<std::uint8_t> drawSheet(const CellFile& file, const SheetPlan& plan);

// The same sheet as an 8-bit palette PNG of the five default colours, into
// `png`. Returns an empty string, or why it cannot be written (a build
// without PNG support).
std::string drawSheetPng(const CellFile& file, const SheetPlan& plan,
                         std::vector<std::uint8_t>& png);

// True when `path` ends in ".png", in any case: cellunpack then writes PNG.
bool namesPng(const char* path);

// Prints for every record the block cellpack's report prints for its cell:
// "Cell #n:", the four box lines and one preview row per packed row. An
// empty record prints the box of an empty maxWidth x maxHeight cell.
void printCellBlocks(const CellFile& file, Console& report);

// True when a padding position of a packed row (right of the box in a
// row's last byte) holds a code other than 0.
bool hasPaddingCodes(const CellRecord& record);

// The whole command: reads and validates `packedPath`, prints the cell
// blocks to `report`, writes the sheet to `sheetPath`; `columnsText` is the
// optional third argument (nullptr when absent). Warnings and failures go
// to `errors` as one line each. Returns the exit status.
int runCellunpack(const char* packedPath, const char* sheetPath, const char* columnsText,
                  Console& report, Console& errors);

// The whole command for parsed options: unpacking, or with `blank` the
// empty sheet, drawn and written the same way. The cell listing goes to
// `report`, or to `errors` when the sheet goes to standard output.
int runCellunpack(const UnpackOptions& options, Console& report, Console& errors);

}  // namespace cellpack
