// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "bitmap_fixture.h"
#include "encode/packed/pack_rows.h"
#include "encode/packed/pixel_code.h"
#include "report/report.h"
#include "sheet/trim.h"

namespace cellpack::testing {
namespace {

// The constructor turns a cell's drawing, one string per pixel row, into a one-cell sheet with its
// key and grid, so trim() and pack() both work on cell (0, 0). The fields stay public because
// tests change the key or pass the parts to packCellRows themselves.
struct OneCell {
    explicit OneCell(const std::vector<std::string>& interior)
        : bitmap(bitmapOf(singleCellSheet(interior))), key(readKeyColours(bitmap)) {
        // The grid is built in the body rather than in the initialiser list because buildSheetGrid
        // needs a progress object to report to.
        SheetProgress quiet;
        grid = buildSheetGrid(bitmap, key.separator, quiet);
    }
    CellBox trim() const { return trimCell(bitmap, grid, key, 0, 0); }

    // The packed rows and the preview of the cell, written into a buffer
    // that starts full of ones so that stale bits would show.
    std::pair<std::vector<std::uint8_t>, std::string> pack() const {
        // One byte more than the rows need serves as a guard: a 5 x 1 box has 2 bytes per row and
        // gets 3. An empty cell's sizes are negative, so the product is 0 only if rowBytes is; the
        // 10 x 2 empty cell of the trim table would give -1 * -2 = 2.
        const CellBox box = trim();
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(box.rowBytes * box.height) + 1,
                                         0xFF);
        std::string preview;
        Console console = Console::toString(&preview);
        ConsoleReport report(console);
        PackedWriter out(buffer);
        OffKeyPixels offKey;
        packCellRows({box, cellPixels(bitmap, grid, 0, 0), key, out}, report, offKey);
        EXPECT_EQ(out.position(), box.rowBytes * box.height);
        EXPECT_EQ(buffer.back(), 0xFF) << "wrote past its rows";
        // Drops the guard byte, so callers compare the packed rows alone.
        buffer.pop_back();
        return {buffer, preview};
    }

    // Must stay declared before key: members are initialised in declaration order, and key is read
    // from this bitmap.
    Bitmap bitmap;
    KeyColours key;
    SheetGrid grid;
};

struct TrimCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only characters
    // that GoogleTest accepts there.
    const char* name;
    std::vector<std::string> interior;
    CellBox expected;  // minx, miny, maxx, maxy, width, height, rowBytes
};

class TrimCellTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimCellTest, FindsTheBoxAroundDrawnPixels) {
    const TrimCase& c = GetParam();
    const CellBox box = OneCell(c.interior).trim();
    EXPECT_EQ(box.minx, c.expected.minx);
    EXPECT_EQ(box.miny, c.expected.miny);
    EXPECT_EQ(box.maxx, c.expected.maxx);
    EXPECT_EQ(box.maxy, c.expected.maxy);
    EXPECT_EQ(box.width, c.expected.width);
    EXPECT_EQ(box.height, c.expected.height);
    EXPECT_EQ(box.rowBytes, c.expected.rowBytes);
}

// Widths follow from maxx - minx + 1, so the 10 x 2 empty cell gives -1 - 10 + 1 = -10. Its
// rowBytes of -1 agrees with (width + 3) / 4 rounded toward zero, -7 / 4; rounding down would give
// -2.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TrimCellTest,
    ::testing::Values(TrimCase{"SinglePixel", {"....", "..1.", "...."}, {2, 1, 2, 1, 1, 1, 1}},
                      TrimCase{"FourCorners", {"3...2", ".....", "1...0"}, {0, 0, 4, 2, 5, 3, 2}},
                      TrimCase{"HolesDoNotShrinkTheBox",
                               {"......", ".3..3.", "......", ".3..3."},
                               {1, 1, 4, 3, 4, 3, 1}},
                      TrimCase{"OffKeyColourIsDrawn", {"?.....", "...3.."}, {0, 0, 3, 1, 4, 2, 1}},
                      TrimCase{"WidthEightNeedsTwoBytes", {"3......3"}, {0, 0, 7, 0, 8, 1, 2}},
                      TrimCase{"WidthNineNeedsThreeBytes", {"3.......3"}, {0, 0, 8, 0, 9, 1, 3}},
                      // Empty cells keep the start values: interior size, then -1, -1.
                      TrimCase{
                          "EmptyCell", {"..........", ".........."}, {10, 2, -1, -1, -10, -2, -1}},
                      TrimCase{"EmptyCellOfWidthSeven", {"......."}, {7, 1, -1, -1, -7, -1, -1}}),
    [](const ::testing::TestParamInfo<TrimCase>& param) { return param.param.name; });

// Red has code 0 like a pixel of code 0's own colour, so only the preview tells them apart: 'X'
// against '0'.
TEST(CodePixel, FollowsTheKeyOrderAndMarksOffKeyColours) {
    const KeyColours key;  // the default palette
    EXPECT_EQ(codePixel(key, kBlack).code, 3);
    EXPECT_EQ(codePixel(key, kGrey).code, 2);
    EXPECT_EQ(codePixel(key, kLightGrey).code, 1);
    EXPECT_EQ(codePixel(key, kWhite).preview, '0');
    EXPECT_EQ(codePixel(key, kRed).code, 0);
    EXPECT_EQ(codePixel(key, kRed).preview, 'X');
    EXPECT_EQ(codePixel(key, kMagenta).preview, 'X');
}

// The changes to the key build on each other. At the end the separator, code 1 and code 2 share
// one colour, and the preview '2' shows that the codes win over the separator and the higher code
// over the lower.
TEST(CodePixel, EqualKeyColoursTakeTheFirstCodeInOrder) {
    KeyColours key;
    key.code1 = key.code2;
    EXPECT_EQ(codePixel(key, kGrey).code, 2);
    key.code0 = key.code3;
    EXPECT_EQ(codePixel(key, kBlack).code, 3);
    EXPECT_EQ(codePixel(key, kBlack).preview, '3');
    key.separator = key.code1;
    EXPECT_EQ(codePixel(key, key.separator).preview, '2');
}

struct PackCase {
    const char* name;
    std::vector<std::string> interior;
    std::vector<std::uint8_t> bytes;
    std::string preview;
};

class PackCellRowsTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackCellRowsTest, PacksFourCodesToAByteWithPadding) {
    const PackCase& c = GetParam();
    auto [bytes, preview] = OneCell(c.interior).pack();
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(preview, c.preview);
}

// The leftmost pixel takes a byte's top two bits. "30121" gives 11 00 01 10 = 0xC6, then 01 and
// three padding zeros = 0x40. The preview shows padding as '0', but holes and off-key pixels as
// 'X'.
INSTANTIATE_TEST_SUITE_P(
    Rows, PackCellRowsTest,
    ::testing::Values(PackCase{"WidthOne", {".2.", ".3."}, {0x80, 0xC0}, "2000\n3000\n"},
                      PackCase{"WidthFourHasNoPadding", {"3210"}, {0xE4}, "3210\n"},
                      PackCase{"WidthFive", {"30121"}, {0xC6, 0x40}, "30121000\n"},
                      PackCase{"WidthNine", {"3.......3"}, {0xC0, 0x00, 0xC0}, "3XXXXXXX3000\n"},
                      PackCase{"HoleAndOffKeyColourAreZeroX", {"3.?3"}, {0xC3}, "3XX3\n"},
                      PackCase{"EmptyCellWritesNothing", {"...."}, {}, ""}),
    [](const ::testing::TestParamInfo<PackCase>& param) { return param.param.name; });

TEST(PackCellRows, PaddingTakesTheCodeOfCodeZerosColour) {
    // With code3 equal to code0, padding positions are coded 3.
    OneCell cell({"1"});
    // Changed after construction, so the drawn bitmap and the grid keep the original key. The byte
    // is 01 for the pixel and 11 for each of three padding positions: 0x7F.
    cell.key.code0 = cell.key.code3;
    auto [bytes, preview] = cell.pack();
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x7F}));
    EXPECT_EQ(preview, "1333\n");
}

// A cell's rows that do not fit what is left of the file are a fault of
// the sizing; a debug build stops there instead of writing past the buffer.
TEST(PackCellRows, DebugBuildStopsRowsThatPassTheBufferEnd) {
#ifdef NDEBUG
    GTEST_SKIP() << "a Release build does not check the write position";
#else
    const OneCell cell({"30121", "1...."});
    const CellBox box = cell.trim();
    // The box is 5 x 2 at 2 bytes per row, 4 bytes in all, so with 3 the first row fits and the
    // second passes the end.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(box.rowBytes * box.height) - 1);
    PackedWriter out(buffer);
    SheetProgress quiet;
    OffKeyPixels offKey;
    // The statement runs in a child process, and the empty pattern accepts whatever message it
    // dies with.
    EXPECT_DEATH(
        packCellRows({box, cellPixels(cell.bitmap, cell.grid, 0, 0), cell.key, out}, quiet, offKey),
        "");
#endif
}

}  // namespace
}  // namespace cellpack::testing
