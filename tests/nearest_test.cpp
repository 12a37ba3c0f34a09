// SPDX-License-Identifier: MIT
// --nearest: a clean sheet whose marks and cell pixels were moved a few
// steps off the key colours (a lossy save, a colour picker's slip) packs
// with it into exactly the clean sheet's file and report, with one warning
// saying what was snapped; without it, as it always did. And the snapping
// step itself, where the key or a tie decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "decode/load_sheet.h"
#include "encode/packed/pack_sheet.h"
#include "manual_lines.h"
#include "run_binary.h"
#include "sheet/snap_to_key.h"
#include "sheet_text.h"
#if CELLPACK_HAS_PNG
#include "png_writer.h"
#endif

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 3 x 2 cells of 4 x 3 pixels with every code, holes and empty rows; the
// background of row 0 and column 0 and the grid lines inside the sheet in
// a guide colour outside the key ('-', blue), which --nearest leaves alone.
const std::vector<std::string> kCleanText = {
    ".----.----.----.",  //
    "-3210-0123-33..3",  //
    "-2..1-1..2-.33.2",  //
    "-1001-....-..3.1",  //
    ".--------------0",  //
    "-0000-3..3-2222-",  //
    "-0.20-.33.-1111-",  //
    "-0000-3..3-....-",  //
    ".---------------",
};

// A sheet as the test writes it: the pixels, and for a PNG with alpha one
// alpha a pixel (empty: every pixel opaque).
struct Sheet {
    PixelTable table;
    std::vector<std::uint8_t> alpha;
};

// The pixels a clean sheet's drawing is made of: the marks of row 0 and
// column 0, and every pixel inside a cell; not the guides, not the key.
bool isDrawn(const std::vector<std::string>& text, std::int32_t x, std::int32_t y) {
    const auto width = static_cast<std::int32_t>(text[0].size());
    if (x == width - 1 && y < 5) return false;
    if (y == 0 || x == 0)
        return text[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.';
    return text[0][static_cast<std::size_t>(x)] != '.' &&
           text[static_cast<std::size_t>(y)][0] != '.';
}

// What each drawn pixel is meant as, from the top of the key: 0 for the
// separator, 1 to 4 for codes 3 to 0.
std::size_t entryOf(char c) {
    return c == '.' ? 0 : static_cast<std::size_t>(4 - (c - '0'));
}

// Every channel of every drawn pixel moved by -6 to +6 (kept within 0 to
// 255), deterministically from `seed`; a transparent pixel gets an alpha
// and RGB of 0 to 6. Answers how many pixels changed to each entry's
// neighbourhood, by entryOf.
std::array<std::int32_t, 5> moveDrawnPixels(Sheet& sheet, const std::vector<std::string>& text,
                                            std::uint32_t seed) {
    std::mt19937 random(seed);
    auto step = [&] { return static_cast<std::int32_t>(random() % 13) - 6; };
    auto moved = [&](std::uint32_t channel) {
        return static_cast<std::uint32_t>(
            std::clamp(static_cast<std::int32_t>(channel) + step(), 0, 255));
    };
    std::array<std::int32_t, 5> changed{};
    PixelTable& table = sheet.table;
    for (std::int32_t y = 0; y < table.height; ++y) {
        for (std::int32_t x = 0; x < table.width; ++x) {
            if (!isDrawn(text, x, y)) continue;
            const std::size_t at = static_cast<std::size_t>(y * table.width + x);
            const std::uint32_t before = table.pixels[at];
            const std::uint8_t alphaBefore = sheet.alpha.empty() ? 255 : sheet.alpha[at];
            std::uint32_t& pixel = table.pixels[at];
            if (alphaBefore == 0) {
                pixel = moved(0) | moved(0) << 8 | moved(0) << 16;
                sheet.alpha[at] = static_cast<std::uint8_t>(moved(0));
                // Alpha 0 is transparent whatever RGB it has.
                if (sheet.alpha[at] == 0) continue;
            } else {
                pixel = moved(pixel & 0xFF) | moved(pixel >> 8 & 0xFF) << 8 |
                        moved(pixel >> 16 & 0xFF) << 16;
                if (pixel == before) continue;
            }
            ++changed[entryOf(text[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])];
        }
    }
    return changed;
}

// The clean text's code 2 pixels made #A0A0A0, exactly as far from code 2
// (#808080) as from code 1 (#C0C0C0): the first in key order, code 2, wins.
std::array<std::int32_t, 5> tiesBetweenCodes2And1(Sheet& sheet,
                                                  const std::vector<std::string>& text,
                                                  std::uint32_t) {
    std::array<std::int32_t, 5> changed{};
    for (std::int32_t y = 1; y < sheet.table.height; ++y) {
        for (std::int32_t x = 1; x < sheet.table.width; ++x) {
            if (!isDrawn(text, x, y) ||
                text[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != '2')
                continue;
            sheet.table.pixels[static_cast<std::size_t>(y * sheet.table.width + x)] = 0x00A0A0A0;
            ++changed[entryOf('2')];
        }
    }
    return changed;
}

enum class Format { Bmp, Png, PngCode0Transparent };

Sheet cleanSheet(Format format) {
    Sheet sheet{sheetFromText(kCleanText), {}};
    if (format == Format::PngCode0Transparent) {
        // Code 0 transparent, as sprites drawn on a transparent background
        // are (examples/sprites.png).
        for (const std::string& row : kCleanText)
            for (const char c : row) sheet.alpha.push_back(c == '0' ? 0 : 255);
    }
    return sheet;
}

Bytes encoded(const Sheet& sheet, Format format) {
    if (format == Format::Bmp) return encodeBmp(sheet.table);
#if CELLPACK_HAS_PNG
    PngOptions options;
    if (!sheet.alpha.empty()) {
        options.type = PngColourType::Rgba;
        options.alpha = sheet.alpha;
    }
    return encodePng(sheet.table, options);
#else
    return {};
#endif
}

struct NearestCase {
    const char* name;
    Format format;
    std::array<std::int32_t, 5> (*spoil)(Sheet&, const std::vector<std::string>&, std::uint32_t);
    std::uint32_t seed;
};

void PrintTo(const NearestCase& c, std::ostream* os) {
    *os << c.name;
}

// Standard output without its first two lines, the sheet's and OUT's paths.
std::string afterPaths(const std::string& report) {
    const std::size_t first = report.find('\n');
    return report.substr(report.find('\n', first + 1) + 1);
}

// "40 to the separator, 12 to code 3 and 2 to code 0".
std::string snappedCounts(const std::array<std::int32_t, 5>& changed) {
    static const char* const kEntries[] = {"the separator", "code 3", "code 2", "code 1", "code 0"};
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < changed.size(); ++k)
        if (changed[k] > 0) parts.push_back(std::to_string(changed[k]) + " to " + kEntries[k]);
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
        text += parts[k];
    }
    return text;
}

class Nearest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(Nearest, PacksTheSpoiltSheetAsTheCleanOne) {
    const NearestCase& c = GetParam();
    if (c.format != Format::Bmp && !CELLPACK_HAS_PNG) GTEST_SKIP() << "built without PNG";
    const std::string ext = c.format == Format::Bmp ? ".bmp" : ".png";
    const ScratchDir dir;
    RunOptions options;
    options.workingDir = dir.path().string();

    Sheet spoilt = cleanSheet(c.format);
    writeBinaryFile(dir.file("clean" + ext), encoded(spoilt, c.format));
    const std::array<std::int32_t, 5> changed = c.spoil(spoilt, kCleanText, c.seed);
    writeBinaryFile(dir.file("spoilt" + ext), encoded(spoilt, c.format));

    const CommandResult clean =
        runProgramWith(CELLPACK_BINARY, {"clean" + ext, "clean.bin"}, options);
    ASSERT_EQ(clean.exitStatus, 0);
    ASSERT_EQ(clean.err, "");
    const Bytes cleanFile = readBinaryFile(dir.file("clean.bin"));

    const CommandResult nearest =
        runProgramWith(CELLPACK_BINARY, {"--nearest", "spoilt" + ext, "nearest.bin"}, options);
    EXPECT_EQ(nearest.exitStatus, 0);
    EXPECT_EQ(readBinaryFile(dir.file("nearest.bin")), cleanFile);
    EXPECT_EQ(afterPaths(nearest.out), afterPaths(clean.out));
    // One line, saying how many pixels became which key colour.
    std::int32_t count = 0;
    for (const std::int32_t n : changed) count += n;
    const std::string start = "cellpack: warning: " + std::to_string(count) + " pixels of 'spoilt" +
                              ext +
                              "' of none of the five key colours were snapped to the nearest key "
                              "colour by --nearest (the first at (";
    const std::string end = "): " + snappedCounts(changed) + "\n";
    EXPECT_EQ(nearest.err.rfind(start, 0), 0u) << nearest.err;
    EXPECT_TRUE(nearest.err.size() > end.size() &&
                nearest.err.compare(nearest.err.size() - end.size(), end.size(), end) == 0)
        << nearest.err;
    EXPECT_EQ(std::count(nearest.err.begin(), nearest.err.end(), '\n'), 1);
    EXPECT_EQ(lineNotInManual("cellpack", nearest.err), "");

    // It is a warning like any other.
    const CommandResult strict = runProgramWith(
        CELLPACK_BINARY, {"-q", "--strict", "--nearest", "spoilt" + ext, "strict.bin"}, options);
    EXPECT_EQ(strict.exitStatus, 1);

    // Without it the spoilt sheet packs as it always did: the file of the
    // plain packing, not the clean one.
    const CommandResult plain =
        runProgramWith(CELLPACK_BINARY, {"-q", "spoilt" + ext, "plain.bin"}, options);
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(plain.err.find("--nearest"), std::string::npos);
    const Result<DecodedSheet> loaded = loadSheet(StreamPath::input(dir.file("spoilt" + ext)));
    ASSERT_TRUE(loaded.ok());
    SheetProgress quiet;
    const PackedSheet today = packSheet(loaded->bitmap, quiet);
    const Bytes plainFile = readBinaryFile(dir.file("plain.bin"));
    EXPECT_EQ(plainFile, Bytes(today.bytes().begin(), today.bytes().end()));
    EXPECT_NE(plainFile, cleanFile);
}

INSTANTIATE_TEST_SUITE_P(
    Spoilt, Nearest,
    ::testing::Values(
        NearestCase{"BmpMovedBySix", Format::Bmp, moveDrawnPixels, 1},
        NearestCase{"PngMovedBySix", Format::Png, moveDrawnPixels, 2},
        NearestCase{"TransparentPngMovedBySix", Format::PngCode0Transparent, moveDrawnPixels, 3},
        NearestCase{"TieGoesToTheFirstInKeyOrder", Format::Bmp, tiesBetweenCodes2And1, 0}),
    [](const ::testing::TestParamInfo<NearestCase>& p) { return std::string(p.param.name); });

Bitmap bitmapOfTable(const PixelTable& table) {
    Bitmap bitmap;
    bitmap.width = table.width;
    bitmap.height = table.height;
    bitmap.pixels.assign(table.pixels.begin(), table.pixels.end());
    return bitmap;
}

// The key's own pixels are never changed, nor are guides on the grid lines
// and beyond the grid, and row 0's background stays unless it is nearest
// the separator. A sheet shorter than its key never takes a colour read
// from outside the image.
TEST(SnapToNearestKey, ChangesOnlyMarksAndCells) {
    PixelTable table = sheetFromText({
        ".-.-.-.",  //
        "-??.-.3",  //
        "-.-.-.2",  //
        ".---?-1",  //
        "------0",
    });
    // A near shade of the separator on row 0, where a mark is meant.
    table.pixels[2] = 0x00F800F8;
    Bitmap bitmap = bitmapOfTable(table);
    const SnappedToKey snapped = snapToNearestKey(bitmap);
    // (2, 0) became a mark and the red pixel in cell 0 code 2; the red
    // (2, 1) lies on the grid line that mark makes, and (4, 3) on a row's:
    // both stay red, as the guides stay blue.
    EXPECT_EQ(snapped.count, 2);
    EXPECT_EQ(snapped.toEntry, (std::array<std::int32_t, 5>{1, 0, 1, 0, 0}));
    PixelTable expected = table;
    expected.pixels[2] = kMagenta;
    expected.pixels[8] = kGrey;
    EXPECT_TRUE(std::equal(bitmap.pixels.begin(), bitmap.pixels.end(), expected.pixels.begin()));

    // Three pixels high: codes 1 and 0 are read from outside the image. A
    // pixel all but equal to that outside colour still becomes the nearest
    // of the three key colours inside it, code 2.
    Bitmap shortSheet = bitmapOfTable(sheetFromText({".-.-.", "-.-.3", ".-.-2"}));
    shortSheet.pixels[6] = colourOf(255, 255, 255, 1);
    const SnappedToKey inShort = snapToNearestKey(shortSheet);
    EXPECT_EQ(inShort.count, 1);
    EXPECT_EQ(shortSheet.pixels[6], kGrey);
}

}  // namespace
}  // namespace cellpack::testing
