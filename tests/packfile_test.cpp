// SPDX-License-Identifier: MIT
#include "encode/packed/packfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <variant>

#include "base/variants.h"
#include "bitmap_fixture.h"
#include "encode/packed/pack_sheet.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

// The whole file for a sheet, packed as a run packs it; the sizing pass
// must agree with the bytes the encoding pass writes.
std::vector<std::uint8_t> packSheet(const Bitmap& bitmap) {
    // The progress object is only there to satisfy the call; nothing reads it afterwards.
    SheetProgress quiet;
    const PackedSheet sheet = cellpack::packSheet(bitmap, quiet);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
    // cannot be used in a function that returns one. A refused sheet prints its reason here.
    EXPECT_TRUE(sheet.packed()) << sheet.refusal;
    EXPECT_EQ(sheet.filled, sheet.size);
    // Copies the bytes out, since the sheet is local and ends with this call.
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
    // Column marks at x 0 and 4 and the key's top pixel at x 6 bound widths 3 and 1; row marks at
    // y 0, 2, 3 and 4 bound heights 1, 0 and 0. Two columns by three rows make 6 cells, so the
    // file is 4 + 6 * 4 = 28 bytes, and its header holds 6, 3 and 1 after the first byte.
    EXPECT_EQ(file,
              (std::vector<std::uint8_t>{0x02, 0x06, 0x03, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PackedFile, EmptyCellFileIsWhatASheetOfEmptyCellsPacksTo) {
    // cellunpack --blank draws its sheet from emptyCellFile: the same bytes
    // as packing a sheet of that many empty cells.
    const std::vector<std::uint8_t> packed = packSheet(bitmapOf({
        ".----.----.",
        "-.........3",
        "-.........2",
        ".----.----1",
        "-.........0",
        "-..........",
        ".----.----.",
    }));
    EXPECT_EQ(emptyCellFile(4, 4, 2), packed);
    EXPECT_EQ(emptyCellFile(0, 0, 0), (std::vector<std::uint8_t>{0x02, 0x00, 0x00, 0x00}));
}

TEST(PackedFile, NoColumnsGivesTheHeaderAlone) {
    const std::vector<std::uint8_t> file = packSheet(bitmapOf({
        "-----.",
        ".----3",
        "-----2",
        "-----1",
        ".----0",
    }));
    // The only mark in the top row belongs to the key column, so it bounds no column and there are
    // no cells. The row marks at y 1 and 4 still count: the header keeps their height of 2.
    EXPECT_EQ(file, (std::vector<std::uint8_t>{0x02, 0x00, 0x00, 0x02}));
}

TEST(PackedFile, SizingPassMatchesTheBytesWrittenOnRandomSheets) {
    // Cells of many widths and heights, with random drawings, holes and
    // off-key colours: the size found first must be what the records fill.
    std::mt19937 random(7);
    // Four of the nine characters are the separator's, which leaves holes in the drawings. The
    // modulus 9 below must match this count, or the terminating zero could be drawn or an ink left
    // out.
    const char inks[] = "....3210?";
    for (int sheet = 0; sheet < 50; ++sheet) {
        std::vector<std::int32_t> widths, heights;
        // Taking the remainder directly, instead of using a standard distribution, gives the same
        // sheets with every standard library. Zero is a possible width or height, so cells without
        // an interior are covered too.
        for (int k = 0; k < 4; ++k) widths.push_back(static_cast<std::int32_t>(random() % 11));
        for (int k = 0; k < 3; ++k) heights.push_back(static_cast<std::int32_t>(random() % 7));
        // One pixel for the first line, then each cell's interior plus the line that closes it:
        // widths 2, 0, 3 and 1 give 1 + 3 + 1 + 4 + 2 = 11, and 12 with the key column.
        std::int32_t w = 1, h = 1;
        for (auto v : widths) w += v + 1;
        for (auto v : heights) h += v + 1;
        w += 1;  // key column
        // The key needs five rows, the separator and four codes, while three heights of 0 would
        // give only 4.
        h = std::max(h, 5);
        std::vector<std::string> rows(static_cast<std::size_t>(h),
                                      std::string(static_cast<std::size_t>(w), '-'));
        // Row 0 and column 0 are left out so that no random ink lands among the marks; the last
        // column is left for the key.
        for (std::int32_t y = 1; y < h; ++y)
            for (std::int32_t x = 1; x < w - 1; ++x)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = inks[random() % 9];
        std::size_t x = 0;
        rows[0][x] = '.';
        // Steps from one line to the next. The last mark lands just left of the key column, whose
        // own top pixel then closes a further column of width 0.
        for (auto v : widths) rows[0][x += static_cast<std::size_t>(v) + 1] = '.';
        rows[0].back() = '.';
        std::size_t y = 0;
        rows[y][0] = '.';
        for (auto v : heights) rows[y += static_cast<std::size_t>(v) + 1][0] = '.';
        for (std::size_t k = 1; k < 5; ++k) rows[k].back() = "3210"[k - 1];
        packSheet(bitmapOf(rows));  // checks the write position against the size
    }
}

// What packSheet found odd about a sheet, one line per warning, so a table
// of sheets can state its expectations plainly.
std::string describeWarnings(const std::vector<SheetWarning>& warnings) {
    static const char* const kKeys[] = {"separator", "code3", "code2", "code1", "code0"};
    static const std::string kUnexpected = "unexpected kind";
    const auto describe = Overloaded{
        [](const ShortKey& w) { return "ShortKey height " + std::to_string(w.height); },
        [](const EqualKeyColours& w) {
            std::string text = "EqualKeyColours";
            for (KeyEntry key : w.keys) text += std::string(" ") + kKeys[static_cast<int>(key)];
            return text + " colour " + std::to_string(w.colour);
        },
        [](const NoCellColumns&) { return std::string("NoCellColumns"); },
        [](const NoCellRows& w) {
            std::string text = "NoCellRows marks " + std::to_string(w.onlyMark ? 1 : 0);
            if (w.onlyMark) text += " at y " + std::to_string(*w.onlyMark);
            return text;
        },
        [](const OffKeyInCells& w) {
            return "OffKeyColours pixels " + std::to_string(w.count) + " cells " +
                   std::to_string(w.cells) + " first cell " + std::to_string(w.firstCell) + " at " +
                   std::to_string(w.inCell.x) + "," + std::to_string(w.inCell.y) + " colour " +
                   std::to_string(w.firstColour);
        },
        [](const ScaledSheet& w) {
            return "ScaledSheet by " + std::to_string(w.factor) + " from " +
                   std::to_string(w.width) + "x" + std::to_string(w.height);
        },
        [](const LossySheet& w) {
            return std::string("LossySheet ") + (w.inCells ? "cells" : "sheet") + " colours " +
                   std::to_string(w.colours) + " pixels " + std::to_string(w.pixels);
        },
        [](const KeyOutOfOrder& w) {
            return "KeyOutOfOrder background " + std::to_string(static_cast<int>(w.background)) +
                   " cells " + std::to_string(w.cells) + " code0 " + std::to_string(w.code0Pixels) +
                   " of " + std::to_string(w.pixels);
        },
        [](const MissingMark& w) {
            return std::string("MissingMark ") + (w.line == SheetLine::Row0 ? "row0" : "column0") +
                   " every " + std::to_string(w.spacing) + " at " + std::to_string(w.at) +
                   " cell " + std::to_string(w.cell) +
                   (w.pastLast ? " lost ink " + std::to_string(w.lostInk)
                               : " merged " + std::to_string(w.mergedSize));
        },
        [](const MisplacedKey& w) {
            return "MisplacedKey at " + std::to_string(w.keyColumn) + "," +
                   std::to_string(w.keyTop) + " read at " + std::to_string(w.readColumn) +
                   " grid " + std::to_string(w.columns) + "x" + std::to_string(w.rows) + " of " +
                   std::to_string(w.maxWidth) + "x" + std::to_string(w.maxHeight) +
                   (w.evenCells ? "" : " uneven");
        },
        [](const SnappedToKey& w) {
            std::string text = "SnappedToKey pixels " + std::to_string(w.count) + " to";
            for (const std::int32_t n : w.toEntry) {
                text += ' ';
                text += std::to_string(n);
            }
            return text + " first at " + std::to_string(w.places.front().x) + "," +
                   std::to_string(w.places.front().y);
        },
        // The kinds these sheets must not give, each by name, so that a
        // new kind is placed here or above before this compiles.
        [](const NoKey&) { return kUnexpected; },
        [](const MarksEverywhere&) { return kUnexpected; },
        [](const NeighbouringMarks&) { return kUnexpected; },
        [](const NearMissMarks&) { return kUnexpected; },
        [](const InkOutsideCells&) { return kUnexpected; },
        [](const DegenerateGrid&) { return kUnexpected; },
    };
    std::string text;
    for (const SheetWarning& w : warnings) text += std::visit(describe, w) + "\n";
    return text;
}

// The rows scaled up by `factor` with nearest neighbour.
std::vector<std::string> scaledText(const std::vector<std::string>& rows, std::size_t factor) {
    std::vector<std::string> scaled;
    for (const std::string& row : rows) {
        std::string wide;
        for (const char c : row) wide.append(factor, c);
        scaled.insert(scaled.end(), factor, wide);
    }
    return scaled;
}

// Black drawings on a white background in cells of 5 x 5, under the key
// given from code 3 down.
std::vector<std::string> drawnOnWhite(const char* key) {
    std::vector<std::string> rows = {
        ".-----.-----.", "-00000-00000?", "-03330-00300?", "-03030-00300?", "-03330-00300?",
        "-00000-00000-", ".-----------.", "-00000-.....-", "-03300-.....-", "-00330-.....-",
        "-00030-.....-", "-00000-.....-", ".------------",
    };
    for (std::size_t k = 0; k < 4; ++k) rows[k + 1].back() = key[k];
    return rows;
}

struct WarningCase {
    const char* name;
    std::vector<std::string> sheet;
    std::string expected;
    bool nearest = false;  // read with --nearest
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of WarningCase.
// It makes a failure show the case's name rather than the raw bytes of the struct.
void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(SheetWarnings, AreFoundWithoutChangingTheFile) {
    const WarningCase& c = GetParam();
    SheetProgress quiet;
    Bitmap bitmap = bitmapOf(c.sheet);
    const PackedSheet sheet = cellpack::packSheet(bitmap, quiet, SheetReading{c.nearest});
    ASSERT_TRUE(sheet.packed());
    EXPECT_EQ(describeWarnings(sheet.warnings), c.expected);
    // Finding them leaves the size and the bytes written in agreement.
    EXPECT_EQ(sheet.size, computeFileSize(sheet.model));
    EXPECT_EQ(sheet.filled, sheet.size);
}

// In decimal, as describeWarnings prints colours.
const std::string kRedValue = std::to_string(kRed);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetWarnings,
    ::testing::Values(
        WarningCase{"Clean", singleCellSheet({"3210", "0..3"}), ""},
        // The red pixel of cell 0, kept on purpose.
        WarningCase{"WorkedExample", workedExampleText(),
                    "OffKeyColours pixels 1 cells 1 first cell 0 at 3,2 colour " + kRedValue +
                        "\n"},
        // The same pixel with --nearest: code 2, its nearest, in place of
        // the off-key tally.
        WarningCase{"WorkedExampleNearest", workedExampleText(),
                    "SnappedToKey pixels 1 to 0 0 1 0 0 first at 4,3\n", true},
        WarningCase{"NoColumnMarks",
                    {"-----.", ".----3", "-----2", "-----1", ".----0"},
                    "NoCellColumns\n"},
        WarningCase{"NoRowMarks",
                    {"-.--.-.", "----.-3", "----.-2", "----.-1", "----.-0"},
                    "NoCellRows marks 0\n"},
        WarningCase{"OneRowMark",
                    {".--.-.", "---.-3", "---.-2", "---.-1", "---.-0"},
                    "NoCellRows marks 1 at y 0\n"},
        // Code 1 and code 0 lie below the image: only the short key is
        // named, not the two missing colours being equal.
        WarningCase{"ShortKey", {".--.", "-..3", ".--2"}, "ShortKey height 3\n"},
        WarningCase{"EqualCodes",
                    {".---.", "-...3", "-...2", "-...2", ".---0"},
                    "EqualKeyColours code2 code1 colour " + std::to_string(kGrey) + "\n"},
        WarningCase{"SeparatorIsCode3",
                    {".---.", "-2.2.", "-2222", "-...1", ".---0"},
                    "EqualKeyColours separator code3 colour " + std::to_string(kMagenta) + "\n"},
        WarningCase{"OffKeyInTwoCells",
                    {".---.---.", "-?.-.2..3", "-......?2", "-.......1", ".-------0"},
                    "OffKeyColours pixels 3 cells 2 first cell 0 at 0,0 colour " + kRedValue +
                        "\n"},
        // Scaled up, the worked example's red pixel and every warning of
        // its doubled key and marks follow from the scaling.
        WarningCase{"ScaledByTwo", scaledText(workedExampleText(), 2),
                    "ScaledSheet by 2 from 30x26\n"},
        WarningCase{"ScaledByFour", scaledText(workedExampleText(), 4),
                    "ScaledSheet by 4 from 60x52\n"},
        WarningCase{"KeyInTheWrongOrder", drawnOnWhite("0123"),
                    "KeyOutOfOrder background 1 cells 3 code0 16 of 75\n"},
        // The same drawings under the key in order: a background of code 0.
        WarningCase{"BackgroundInCode0", drawnOnWhite("3210"), ""},
        // A frame round a picture is a rim of one code, but no background.
        WarningCase{"FramedCells",
                    {".-----.-----.", "-33333-333333", "-32223-322232", "-32123-321231",
                     "-32223-322230", "-33333-33333-", ".------------"},
                    ""},
        // Cells of one colour each have nothing drawn on their background.
        WarningCase{"CellsOfOneColour",
                    {".---.---.", "-222-2223", "-222-2222", "-222-2221", ".-------0"},
                    ""},
        // A row mark forgotten between two: the blue guide it would start
        // crosses the merged cells, and its pixels there are no news.
        WarningCase{"RowMarkMissingBetween",
                    {".---.---.", "-33.-.2.3", "-33.-22.2", "-...-...1", ".-------0",
                     "-.1.-3..-", "-.1.-3..-", "-...-...-", "---------", "-2..-.3.-",
                     "-2..-.3.-", "-...-...-", ".--------", "-.3.-1..-", "-33.-11.-",
                     "-...-...-", ".--------"},
                    "MissingMark column0 every 4 at 8 cell 1 merged 7\n"},
        // The same with a red pixel in a merged cell off the guide: the
        // pixels of no key colour are still named, the guide's with it.
        WarningCase{"RowMarkMissingAndARedPixel",
                    {".---.---.", "-33.-.2.3", "-33.-22.2", "-...-...1", ".-------0",
                     "-.1.-3..-", "-.1.-3?.-", "-...-...-", "---------", "-2..-.3.-",
                     "-2..-.3.-", "-...-...-", ".--------", "-.3.-1..-", "-33.-11.-",
                     "-...-...-", ".--------"},
                    "MissingMark column0 every 4 at 8 cell 1 merged 7\n"
                    "OffKeyColours pixels 7 cells 2 first cell 2 at 0,3 colour " +
                        std::to_string(kBlue) + "\n"},
        // The mark that closes the last row forgotten: its ink is lost.
        WarningCase{"LastRowMarkMissing",
                    {".---.---.", "-33.-.2.3", "-33.-22.2", "-...-...1", ".-------0",
                     "-.1.-3..-", "-.1.-3..-", "-...-...-", ".--------", "-.3.-1..-",
                     "-33.-11.-", "-...-...-", "---------"},
                    "MissingMark column0 every 4 at 12 cell 2 lost ink 6\n"},
        // The sheet on a larger canvas, its key at the top of x = 10.
        WarningCase{"KeyOnALargerCanvas",
                    {".----.----.000", "-.33..22..3000", "-.33..22..2000", ".---------1000",
                     "-.11..00..0000", ".----------000"},
                    "MisplacedKey at 10,0 read at 13 grid 2x2 of 4x2 uneven\n"},
        // Its key two pixels low, the column above it white.
        WarningCase{"KeyTwoPixelsLow",
                    {".----.----0", "-.33..22..0", "-.33..22...", ".---------3",
                     "-.11..00..2", ".---------1", "----------0"},
                    "MisplacedKey at 10,2 read at 10 grid 2x2 of 4x2 uneven\n"}),
    [](const ::testing::TestParamInfo<WarningCase>& p) { return std::string(p.param.name); });
// clang-format on

// One pixel off its block: the sheet was drawn at that size, not scaled,
// and its warnings stay its own, down to the off-key pixels.
TEST(SheetCauses, ASheetWithAPixelOffItsBlockIsNotScaled) {
    std::vector<std::string> rows = scaledText(workedExampleText(), 2);
    rows[9][9] = '3';
    SheetProgress quiet;
    const PackedSheet sheet = cellpack::packSheet(bitmapOf(rows), quiet);
    const auto holds = [&](auto kind) {
        return std::any_of(sheet.warnings.begin(), sheet.warnings.end(),
                           [](const auto& w) { return std::holds_alternative<decltype(kind)>(w); });
    };
    EXPECT_FALSE(holds(ScaledSheet{}));
    EXPECT_TRUE(holds(EqualKeyColours{}));
    EXPECT_TRUE(holds(NeighbouringMarks{}));
    EXPECT_TRUE(holds(OffKeyInCells{}));
}

TEST(FormatLimits, NamesEveryValueAboveTheByteRange) {
    struct Case {
        std::int32_t cells, maxWidth, maxHeight;
        const char* expected;
    };
    // The first two cases sit on either side of the cell limit: 255 passes and 256 does not. One
    // side over the limit is enough for the size message, which names both sides, as 12 x 256
    // shows; when both limits are broken, the two messages are joined by a semicolon.
    const Case cases[] = {
        {255, 255, 255, ""},
        {256, 3, 3, "256 cells, but a packed cell file holds at most 255 cells"},
        {4, 256, 300,
         "cells up to 256 x 300 pixels inside, but a packed cell file holds cells of at most 255 "
         "x 255"},
        {300, 12, 256,
         "300 cells, but a packed cell file holds at most 255 cells; cells up to 12 x 256 pixels "
         "inside, but a packed cell file holds cells of at most 255 x 255"},
    };
    for (const Case& c : cases) {
        SheetGrid grid;
        grid.cells = c.cells;
        grid.maxWidth = c.maxWidth;
        grid.maxHeight = c.maxHeight;
        const Status fits = checkFormatLimits(grid);
        EXPECT_EQ(fits.ok(), std::string(c.expected).empty());
        // Compared for the fitting grid as well, whose error text must be empty.
        EXPECT_EQ(fits.error(), c.expected);
    }
}

}  // namespace
}  // namespace cellpack::testing
