// SPDX-License-Identifier: MIT
#include "sheet/layout.h"

#include <gtest/gtest.h>

#include "bitmap_fixture.h"
#include "report/report.h"

namespace cellpack::testing {
namespace {

// Builds the grid with the separator colour read from the bitmap's own key, so the top right pixel
// of each test sheet decides which pixels count as lines. Without a report string, the progress
// text goes to a local one that is dropped on return.
SheetGrid gridOf(const Bitmap& bitmap, std::string* report = nullptr) {
    std::string ignored;
    Console console = Console::toString(report != nullptr ? report : &ignored);
    ConsoleReport progress(console);
    return buildSheetGrid(bitmap, readKeyColours(bitmap).separator, progress);
}

TEST(KeyColours, ReadFromTopOfRightmostColumn) {
    const KeyColours key = readKeyColours(bitmapOf(workedExampleText()));
    EXPECT_EQ(key.separator, kMagenta);
    EXPECT_EQ(key.code3, kBlack);
    EXPECT_EQ(key.code2, kGrey);
    EXPECT_EQ(key.code1, kLightGrey);
    EXPECT_EQ(key.code0, kWhite);
}

// The key is read downwards from y = 0 as separator, code3, code2, code1, code0. This sheet is
// three pixels high, so code1 (y = 3) and code0 (y = 4) fall below it.
TEST(KeyColours, PixelsBelowAShortSheetAreInvalid) {
    const KeyColours key = readKeyColours(bitmapOf({"-.", "-3", "-2"}));
    EXPECT_EQ(key.separator, kMagenta);
    EXPECT_EQ(key.code2, kGrey);
    EXPECT_EQ(key.code1, kOutsideImage);
    EXPECT_EQ(key.code0, kOutsideImage);
}

TEST(SheetGrid, WorkedExampleReportLines) {
    std::string report;
    const SheetGrid grid = gridOf(bitmapOf(workedExampleText()), &report);
    EXPECT_EQ(report,
              "counting columns\n2 columns\ncounting rows\n2 rows\n4 cells\n"
              "5 is the max height\n6 is the max width\n");
    // A cell's size is the gap between neighbouring separators less one: 7 - 0 - 1 = 6 wide and 6
    // - 0 - 1 = 5 high, as the report says.
    EXPECT_EQ(grid.columnSeparators, (std::vector<std::int32_t>{0, 7, 14}));
    EXPECT_EQ(grid.rowSeparators, (std::vector<std::int32_t>{0, 6, 12}));
}

TEST(SheetGrid, DoubleLinesMakeCellsOfWidthZero) {
    const SheetGrid grid = gridOf(bitmapOf({
        "..--..---.",
        ".--------3",
        "---------2",
        ".--------1",
        "..-------0",
    }));
    // The widths are 0, 2, 0 and 3, and the heights 0, 1 and 0. Cells of size zero still count,
    // hence 4 x 3 = 12.
    EXPECT_EQ(grid.columnSeparators, (std::vector<std::int32_t>{0, 1, 4, 5, 9}));
    EXPECT_EQ(grid.rowSeparators, (std::vector<std::int32_t>{0, 1, 3, 4}));
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.cells, 12);
    EXPECT_EQ(grid.maxWidth, 3);
    EXPECT_EQ(grid.maxHeight, 1);
}

// Only row 0 and column 0 are scanned for separators, so those inside the sheet leave one 3 x 3
// cell.
TEST(SheetGrid, SeparatorPixelsOffTheMarkingLinesMarkNothing) {
    const SheetGrid grid = gridOf(bitmapOf({
        ".---.",
        "-.-.3",
        "--.-2",
        "-.-.1",
        ".---0",
    }));
    EXPECT_EQ(grid.columnSeparators, (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(grid.rowSeparators, (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(grid.cells, 1);
}

TEST(SheetGrid, OnePixelWideSheetScansTheKeyColumnForRows) {
    // The key pixel at y = 2 has the separator colour, so it marks a row.
    const SheetGrid grid = gridOf(bitmapOf({".", "3", ".", "1", "0", "."}));
    // One separator in row 0 closes no column, so there are no cells although two rows are found.
    EXPECT_EQ(grid.columns, 0);
    EXPECT_EQ(grid.maxWidth, 0);
    EXPECT_EQ(grid.rowSeparators, (std::vector<std::int32_t>{0, 2, 5}));
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.maxHeight, 2);
    EXPECT_EQ(grid.cells, 0);
}

// Column 0 has separators at y = 1 and y = 3, which bound one row of height 1; the first line need
// not be at 0.
TEST(SheetGrid, OnlyTheKeyPixelInRowZeroGivesNoColumns) {
    const SheetGrid grid = gridOf(bitmapOf({"----.", ".---3", "----2", ".---1", "----0"}));
    EXPECT_EQ(grid.columns, 0);
    EXPECT_EQ(grid.rows, 1);
    EXPECT_EQ(grid.cells, 0);
    EXPECT_EQ(grid.maxWidth, 0);
    EXPECT_EQ(grid.maxHeight, 1);
}

TEST(SheetGrid, NoRowSeparatorGivesZeroRowsNotMinusOne) {
    std::string report;
    const SheetGrid grid = gridOf(bitmapOf({"-.-.", "---3", "---2", "---1", "---0"}), &report);
    EXPECT_TRUE(grid.rowSeparators.empty());
    // Separators less one would give -1 here, so the count has to stop at zero.
    EXPECT_EQ(grid.rows, 0);
    EXPECT_EQ(grid.cells, 0);
    // The leading newline ties the match to a whole line, so a count such as "10 rows" could not
    // pass.
    EXPECT_NE(report.find("\n0 rows\n0 cells\n0 is the max height\n1 is the max width\n"),
              std::string::npos);
}

}  // namespace
}  // namespace cellpack::testing
