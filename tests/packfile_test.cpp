#include "packfile/packfile.h"

#include <gtest/gtest.h>

#include <random>

#include "bitmap_fixture.h"
#include "packfile/pack_sheet.h"

namespace cellpack::testing {
namespace {

// The whole file for a sheet, packed as a run packs it; the sizing pass
// must agree with the bytes the encoding pass writes.
std::vector<std::uint8_t> packSheet(const Bitmap& bitmap) {
    std::string ignored;
    Console console = Console::toString(&ignored);
    const PackedSheet sheet = cellpack::packSheet(bitmap, console);
    EXPECT_TRUE(sheet.packed()) << sheet.refusal;
    EXPECT_EQ(sheet.filled, sheet.size);
    return {sheet.bytes().begin(), sheet.bytes().end()};
}

TEST(PackedFile, EmptyCellsTakeFourZeroBytesEach) {
    // Three cells of different interiors, all empty, with a double row line.
    const std::vector<std::uint8_t> file = packSheet(bitmapOf({
        ".---.-.",
        "-...-.3",
        "..---.2",
        "....-.1",
        ".---.-0",
    }));
    EXPECT_EQ(file,
              (std::vector<std::uint8_t>{0x02, 0x06, 0x03, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PackedFile, NoColumnsGivesTheHeaderAlone) {
    const std::vector<std::uint8_t> file = packSheet(bitmapOf({
        "-----.",
        ".----3",
        "-----2",
        "-----1",
        ".----0",
    }));
    EXPECT_EQ(file, (std::vector<std::uint8_t>{0x02, 0x00, 0x00, 0x02}));
}

TEST(PackedFile, SizingPassMatchesTheBytesWrittenOnRandomSheets) {
    // Cells of many widths and heights, with random drawings, holes and
    // foreign colours: the size found first must be what the records fill.
    std::mt19937 random(7);
    const char inks[] = "....3210?";
    for (int sheet = 0; sheet < 50; ++sheet) {
        std::vector<std::int32_t> widths, heights;
        for (int k = 0; k < 4; ++k) widths.push_back(static_cast<std::int32_t>(random() % 11));
        for (int k = 0; k < 3; ++k) heights.push_back(static_cast<std::int32_t>(random() % 7));
        std::int32_t w = 1, h = 1;
        for (auto v : widths) w += v + 1;
        for (auto v : heights) h += v + 1;
        w += 1;  // key column
        h = std::max(h, 5);
        std::vector<std::string> rows(static_cast<std::size_t>(h),
                                      std::string(static_cast<std::size_t>(w), '-'));
        for (std::int32_t y = 1; y < h; ++y)
            for (std::int32_t x = 1; x < w - 1; ++x)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = inks[random() % 9];
        std::size_t x = 0;
        rows[0][x] = '.';
        for (auto v : widths) rows[0][x += static_cast<std::size_t>(v) + 1] = '.';
        rows[0].back() = '.';
        std::size_t y = 0;
        rows[y][0] = '.';
        for (auto v : heights) rows[y += static_cast<std::size_t>(v) + 1][0] = '.';
        for (std::size_t k = 1; k < 5; ++k) rows[k].back() = "3210"[k - 1];
        packSheet(bitmapOf(rows));  // checks the write position against the size
    }
}

TEST(FormatLimits, NamesEveryValueAboveTheByteRange) {
    struct Case {
        std::int32_t cells, maxWidth, maxHeight;
        const char* expected;
    };
    const Case cases[] = {
        {255, 255, 255, ""},
        {256, 3, 3, "256 cells (a packed cell file holds at most 255 of each)"},
        {4, 256, 300,
         "256 is the max width, 300 is the max height (a packed cell file holds at most 255 of "
         "each)"},
    };
    for (const Case& c : cases) {
        SheetGrid grid;
        grid.cells = c.cells;
        grid.maxWidth = c.maxWidth;
        grid.maxHeight = c.maxHeight;
        EXPECT_EQ(checkFormatLimits(grid), c.expected);
    }
}

}  // namespace
}  // namespace cellpack::testing
