// SPDX-License-Identifier: MIT
// trimCell and packCellRows skip pixels and code many pixels per step; here
// they are held against a plain pixel-by-pixel version of the same rules on
// random cells: every box field, every packed byte and every preview row
// must be equal.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encode/packed/pack_rows.h"
#include "encode/packed/pixel_code.h"
#include "report/report.h"
#include "sheet/layout.h"
#include "sheet/trim.h"
#ifdef CELLPACK_PORTABLE_CODER
#include "encode/packed/block_coder_portable.h"
#include "encode/packed/pack_rows_with.h"
#endif

namespace cellpack {
namespace {

// The coder under test: the tool's own, or with CELLPACK_PORTABLE_CODER the
// portable one, which builds where SSE2 is missing.
void packRowsUnderTest(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                       std::int32_t i, std::int32_t j, const CellBox& box, PackedWriter& out,
                       SheetProgress& progress, OffKeyPixels& offKey) {
    const CellJob job{box, cellPixels(bitmap, grid, i, j), key, out};
#ifdef CELLPACK_PORTABLE_CODER
    packed_detail::packCellRowsWith<PortableBlockCoder>(job, progress, offKey, nullptr);
#else
    packCellRows(job, progress, offKey);
#endif
}

// The box by reading every interior pixel, top row first, left to right.
CellBox plainTrimCell(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                      std::int32_t i, std::int32_t j) {
    const std::int32_t width = interiorWidth(grid, j);
    const std::int32_t height = interiorHeight(grid, i);
    const std::int32_t originX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1;
    const std::int32_t originY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1;
    CellBox box;
    box.minx = width;
    box.miny = height;
    box.maxx = -1;
    box.maxy = -1;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (pixelAt(bitmap, originX + x, originY + y) == key.separator) continue;
            if (x > box.maxx) box.maxx = x;
            if (x < box.minx) box.minx = x;
            if (y > box.maxy) box.maxy = y;
            if (y < box.miny) box.miny = y;
        }
    }
    box.width = box.maxx - box.minx + 1;
    box.height = box.maxy - box.miny + 1;
    box.rowBytes = (box.width + 3) / 4;
    return box;
}

// Packed rows and preview rows position by position through codePixel.
void plainPackCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                       std::int32_t i, std::int32_t j, const CellBox& box,
                       std::vector<std::uint8_t>& bytes, std::string& preview,
                       OffKeyPixels& offKey) {
    const std::int32_t originX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1 + box.minx;
    const std::int32_t originY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1 + box.miny;
    for (std::int32_t r = 0; r < box.height; ++r) {
        for (std::int32_t b = 0; b < box.rowBytes; ++b) {
            std::uint8_t byte = 0;
            for (std::int32_t k = 0; k < 4; ++k) {
                const std::int32_t x = 4 * b + k;
                const Colour colour =
                    x < box.width ? pixelAt(bitmap, originX + x, originY + r) : key.code0;
                const PixelCode pixel = codePixel(key, colour);
                preview.push_back(pixel.preview);
                if (pixel.preview == 'X' && colour != key.separator) {
                    if (offKey.count++ == 0) {
                        offKey.x = box.minx + x;
                        offKey.y = box.miny + r;
                        offKey.colour = colour;
                    }
                }
                byte = static_cast<std::uint8_t>(byte | pixel.code << (6 - 2 * k));
            }
            bytes.push_back(byte);
        }
        preview.push_back('\n');
    }
}

constexpr Colour kMagenta = 0x00FF00FF;
constexpr Colour kBlack = 0x00000000;
constexpr Colour kGrey = 0x00808080;
constexpr Colour kLightGrey = 0x00C0C0C0;
constexpr Colour kWhite = 0x00FFFFFF;
constexpr Colour kStray = 0x000000FF;

struct KeyCase {
    const char* name;
    KeyColours key;
};

// Distinct colours, and the sets where the order of the tests decides.
const KeyCase kKeyCases[] = {
    {"distinct", {kMagenta, kBlack, kGrey, kLightGrey, kWhite}},
    {"code2 equals code1", {kMagenta, kBlack, kGrey, kGrey, kWhite}},
    {"code3 equals code0", {kMagenta, kBlack, kGrey, kLightGrey, kBlack}},
    {"separator equals code1", {kMagenta, kBlack, kGrey, kMagenta, kWhite}},
    {"code1 equals code0", {kMagenta, kBlack, kGrey, kWhite, kWhite}},
    {"all code colours equal", {kMagenta, kGrey, kGrey, kGrey, kGrey}},
};

// Cell interior widths around the step sizes of the fast paths (16 pixels
// coded at once, 256-pixel scan and coding steps), and heights from 0 on.
const std::int32_t kWidths[] = {0, 1, 2, 3, 4, 5, 15, 16, 17, 31, 33, 64, 255, 256, 257, 300, 520};
const std::int32_t kHeights[] = {0, 1, 2, 3, 7, 40};

struct RandomSheet {
    Bitmap bitmap;
    SheetGrid grid;
};

// One cell row per height and one cell column per width, separators one
// pixel apart from the cells; each cell gets its own density of drawn
// pixels, from none to all, so empty, sparse and full cells all occur.
RandomSheet makeSheet(const KeyColours& key, std::mt19937& random) {
    RandomSheet sheet;
    SheetGrid& grid = sheet.grid;
    std::int32_t x = 0;
    grid.columnSeparators.push_back(x);
    for (std::int32_t w : kWidths) grid.columnSeparators.push_back(x += w + 1);
    std::int32_t y = 0;
    grid.rowSeparators.push_back(y);
    for (std::int32_t h : kHeights) grid.rowSeparators.push_back(y += h + 1);
    grid.columns = static_cast<std::int32_t>(std::size(kWidths));
    grid.rows = static_cast<std::int32_t>(std::size(kHeights));
    grid.cells = grid.rows * grid.columns;

    Bitmap& bitmap = sheet.bitmap;
    bitmap.width = x + 1;
    bitmap.height = y + 1;
    bitmap.pixels.assign(
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height),
        key.separator);
    const Colour drawn[] = {key.code3, key.code2, key.code1, key.code0, kStray, kWhite, kBlack};
    for (std::int32_t i = 0; i < grid.rows; ++i) {
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            const auto density =
                static_cast<std::uint32_t>(random() % 5);  // 0: empty .. 4: every pixel drawn
            // Sparse cells keep their drawn pixels near one spot, so the
            // box is often smaller than the interior.
            const std::int32_t w = interiorWidth(grid, j);
            const std::int32_t h = interiorHeight(grid, i);
            for (std::int32_t cy = 0; cy < h; ++cy) {
                for (std::int32_t cx = 0; cx < w; ++cx) {
                    const bool near = density >= 2 || (cx % 37 < 9 && cy % 5 < 3);
                    if (density == 0 || !near || random() % 4 >= density) continue;
                    const std::size_t at =
                        static_cast<std::size_t>(grid.rowSeparators[static_cast<std::size_t>(i)] +
                                                 1 + cy) *
                            static_cast<std::size_t>(bitmap.width) +
                        static_cast<std::size_t>(
                            grid.columnSeparators[static_cast<std::size_t>(j)] + 1 + cx);
                    bitmap.pixels[at] = drawn[random() % std::size(drawn)];
                }
            }
        }
    }
    return sheet;
}

TEST(FastPaths, BoxesBytesAndPreviewMatchThePlainVersion) {
    std::mt19937 random(12345);
    for (const KeyCase& keyCase : kKeyCases) {
        for (int round = 0; round < 3; ++round) {
            const RandomSheet sheet = makeSheet(keyCase.key, random);
            const SheetGrid& grid = sheet.grid;
            for (std::int32_t i = 0; i < grid.rows; ++i) {
                for (std::int32_t j = 0; j < grid.columns; ++j) {
                    SCOPED_TRACE(std::string(keyCase.name) + ", round " + std::to_string(round) +
                                 ", cell " + std::to_string(i) + "," + std::to_string(j));
                    const CellBox expected = plainTrimCell(sheet.bitmap, grid, keyCase.key, i, j);
                    const CellBox box = trimCell(sheet.bitmap, grid, keyCase.key, i, j);
                    ASSERT_EQ(box.minx, expected.minx);
                    ASSERT_EQ(box.miny, expected.miny);
                    ASSERT_EQ(box.maxx, expected.maxx);
                    ASSERT_EQ(box.maxy, expected.maxy);
                    ASSERT_EQ(box.width, expected.width);
                    ASSERT_EQ(box.height, expected.height);
                    ASSERT_EQ(box.rowBytes, expected.rowBytes);

                    std::vector<std::uint8_t> expectedBytes;
                    std::string expectedPreview;
                    OffKeyPixels expectedOffKey;
                    plainPackCellRows(sheet.bitmap, grid, keyCase.key, i, j, box, expectedBytes,
                                      expectedPreview, expectedOffKey);
                    // Guard bytes on both sides catch a write outside the record.
                    std::vector<std::uint8_t> buffer(expectedBytes.size() + 2, 0xA5);
                    PackedWriter out(buffer);
                    out.take(1);
                    std::string preview;
                    Console console = Console::toString(&preview);
                    ConsoleReport report(console);
                    OffKeyPixels offKey;
                    offKey.count = -7;  // packCellRows starts the cell's count afresh
                    packRowsUnderTest(sheet.bitmap, grid, keyCase.key, i, j, box, out, report,
                                      offKey);
                    ASSERT_EQ(out.position(), static_cast<std::int32_t>(expectedBytes.size()) + 1);
                    ASSERT_EQ(std::vector<std::uint8_t>(buffer.begin() + 1, buffer.end() - 1),
                              expectedBytes);
                    ASSERT_EQ(buffer.front(), 0xA5);
                    ASSERT_EQ(buffer.back(), 0xA5);
                    ASSERT_EQ(preview, expectedPreview);
                    // Pixels of no key colour: how many, and the first row by row.
                    ASSERT_EQ(offKey.count, expectedOffKey.count);
                    if (expectedOffKey.count > 0) {
                        ASSERT_EQ(offKey.x, expectedOffKey.x);
                        ASSERT_EQ(offKey.y, expectedOffKey.y);
                        ASSERT_EQ(offKey.colour, expectedOffKey.colour);
                    }

                    // A progress that shows no cells (cellpack -q) gets no
                    // preview, and the same bytes and off-key pixels.
                    std::vector<std::uint8_t> quietBuffer(expectedBytes.size() + 2, 0xA5);
                    PackedWriter quietOut(quietBuffer);
                    quietOut.take(1);
                    SheetProgress quiet;
                    OffKeyPixels quietOffKey;
                    packRowsUnderTest(sheet.bitmap, grid, keyCase.key, i, j, box, quietOut, quiet,
                                      quietOffKey);
                    ASSERT_EQ(quietBuffer, buffer);
                    ASSERT_EQ(quietOffKey.count, offKey.count);
                    if (offKey.count > 0) {
                        ASSERT_EQ(quietOffKey.x, offKey.x);
                        ASSERT_EQ(quietOffKey.y, offKey.y);
                        ASSERT_EQ(quietOffKey.colour, offKey.colour);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace cellpack
