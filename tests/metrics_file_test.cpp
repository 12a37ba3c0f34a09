// SPDX-License-Identifier: MIT
// The --metrics file: what it says for a font's metrics, that it reads
// back as the same metrics, that every refusal names the line at fault,
// and how it is held to the sheet it is read for.
#include "encode/c_source/metrics_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace cellpack::testing {
namespace {

// Takes the pen values first, then the cell size, then the two lists. The lists pair up by index,
// advances[i] belonging to codes[i], so a caller passes them with equal lengths. The five numbers
// share one type, so a swapped pair still compiles and shows up only as a failed expectation.
TextMetrics metricsOf(std::int32_t originX, std::int32_t baseline, std::int32_t lineHeight,
                      std::int32_t cellWidth, std::int32_t cellHeight,
                      std::vector<std::int32_t> codes, std::vector<std::int32_t> advances) {
    TextMetrics metrics;
    metrics.originX = originX;
    metrics.baseline = baseline;
    metrics.lineHeight = lineHeight;
    metrics.cellWidth = cellWidth;
    metrics.cellHeight = cellHeight;
    metrics.codes = std::move(codes);
    metrics.advances = std::move(advances);
    return metrics;
}

// The file as a person sees it: the values, then a line a cell with the
// character where it shows (not for the space, a control, the no-break
// space), UTF-8 beyond ASCII, # as a character and not a comment.
TEST(MetricsText, ShowsEachCodesCharacterBesideIt) {
    // The codes are deliberately not in ascending order: 0xB0 stands before 0xA0 and 0x1F600
    // before 0x2212, so the expected text also shows that cell order is kept. The advances include
    // 0 and 255.
    const TextMetrics metrics =
        metricsOf(1, 9, 12, 8, 11, {0x20, 0x41, 0x23, 0xB0, 0xA0, 0x7F, 0x1F600, 0x2212},
                  {4, 7, 6, 5, 4, 0, 255, 7});
    // Compares the whole text, so the heading, the order of the values and the final newline are
    // all fixed here. Codes are padded to four hex digits (0x20 becomes U+0020) and grow past that
    // when needed (U+1F600).
    EXPECT_EQ(metricsText(metrics),
              "# Text metrics for cellpack (docs/format.md): the values every cell\n"
              "# shares, in pixels, then one line a cell, in cell order: its code,\n"
              "# its character and how far the pen moves after it.\n"
              "cell-width 8\n"
              "cell-height 11\n"
              "origin-x 1\n"
              "baseline 9\n"
              "line-height 12\n"
              "U+0020 4\n"
              "U+0041 A 7\n"
              "U+0023 # 6\n"
              "U+00B0 \xC2\xB0 5\n"
              "U+00A0 4\n"
              "U+007F 0\n"
              "U+1F600 \xF0\x9F\x98\x80 255\n"
              "U+2212 \xE2\x88\x92 7\n");
}

struct RoundTripCase {
    // Becomes part of the test's name through the lambda at the instantiation, so it has to be
    // unique within the suite and made of letters, digits or underscores.
    const char* label;
    TextMetrics metrics;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// case type. A failure then prints the label instead of the bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.label;
}

class MetricsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(MetricsRoundTrip, ReadsBackAsTheSameMetrics) {
    const TextMetrics& written = GetParam().metrics;
    const std::string text = metricsText(written);
    // The text is handed over directly, so no file of this name has to exist; the name is what
    // error messages start with.
    const Result<MetricsFile> read = parseMetricsText(text, "f.txt");
    // Stops the test here on a failed parse, because the lines below reach into the result.
    ASSERT_TRUE(read) << read.error();
    const TextMetrics& back = read->metrics;
    // Field by field, so a field added to TextMetrics needs its own line here to be covered.
    EXPECT_EQ(back.originX, written.originX);
    EXPECT_EQ(back.baseline, written.baseline);
    EXPECT_EQ(back.lineHeight, written.lineHeight);
    EXPECT_EQ(back.cellWidth, written.cellWidth);
    EXPECT_EQ(back.cellHeight, written.cellHeight);
    EXPECT_EQ(back.codes, written.codes);
    EXPECT_EQ(back.advances, written.advances);
    // And written again, the same bytes.
    EXPECT_EQ(metricsText(back), text);
}

// Both ends are included: 32 to 126 gives 95 codes, which is why the OneRange case passes 95
// advances. A last code below the first gives an empty list.
std::vector<std::int32_t> codesFrom(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> codes;
    for (std::int32_t code = first; code <= last; ++code) codes.push_back(code);
    return codes;
}

// Between them the cases reach the ends of the ranges: cells of 0 and of 255, advances of 0 and
// 255, a baseline of -32768 and a line height of 32767. AdvancesOf0And255 lists 0x300 before 0x42,
// so a reader that sorted the codes would fail it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetricsRoundTrip,
    ::testing::Values(
        RoundTripCase{"OneRange", metricsOf(0, 12, 15, 9, 15, codesFrom(32, 126),
                                            std::vector<std::int32_t>(95, 9))},
        // Digits, the degree sign, the minus sign and the last code there is.
        RoundTripCase{"ListWithGaps",
                      metricsOf(2, 7, 9, 6, 9, {0x30, 0x31, 0x39, 0xB0, 0x2212, 0x10FFFF},
                                {5, 3, 5, 4, 6, 1})},
        RoundTripCase{"AdvancesOf0And255",
                      metricsOf(0, 4, 5, 255, 255, {0x41, 0x300, 0x42}, {255, 0, 0})},
        // No code has ink: empty cells, the pen at their corner, every
        // value that may be negative negative.
        RoundTripCase{"AllEmptyCells", metricsOf(-3, -32768, 32767, 0, 0, {0x20}, {0})}),
    [](const ::testing::TestParamInfo<RoundTripCase>& param) { return param.param.label; });

TEST(MetricsParse, TakesValuesInAnyOrderAndHandWrittenCodes) {
    // Mixes what an editor or a person may leave in: a byte order mark, CRLF beside LF, indents, a
    // tab as separator, a lower-case u+, short codes, and values after codes. In "U+30 0 4" the
    // first 0 is the character of U+0030 and the 4 is the advance.
    const Result<MetricsFile> read = parseMetricsText(
        "\xEF\xBB\xBF# a hand-drawn font\r\n"
        "  line-height\t8\r\n"
        "U+30 0 4\n"
        "\n"
        "baseline 6\n"
        "u+00b0 5\n"
        "   # between the codes\n"
        "cell-height 7\n"
        "cell-width 5\n"
        "origin-x 0",  // no newline at the end
        "f.txt");
    ASSERT_TRUE(read) << read.error();
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(read->metrics.codes, (std::vector<std::int32_t>{0x30, 0xB0}));
    EXPECT_EQ(read->metrics.advances, (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(read->metrics.lineHeight, 8);
    // Blank lines and comments count as lines: the codes are on 3 and 6 because the blank line is
    // 4 and the baseline 5.
    EXPECT_EQ(read->codeLines, (std::vector<std::int32_t>{3, 6}));
    EXPECT_EQ(read->cellWidthLine, 9);
    EXPECT_EQ(read->cellHeightLine, 8);
}

struct BadMetricsCase {
    const char* label;
    const char* text;  // after the five values, which are on lines 1 to 5
    // The whole message, compared exactly, file name and line number included.
    const char* error;
};

void PrintTo(const BadMetricsCase& c, std::ostream* out) {
    *out << c.label;
}

class BadMetrics : public ::testing::TestWithParam<BadMetricsCase> {};

constexpr const char* kValues =
    "cell-width 6\ncell-height 5\norigin-x 1\nbaseline 4\nline-height 6\n";

TEST_P(BadMetrics, AreRefusedNamingTheLine) {
    const Result<MetricsFile> read =
        parseMetricsText(std::string(kValues) + GetParam().text, "f.txt");
    // Must come first: the error is there to read only when the parse was refused.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadMetrics,
    ::testing::Values(
        BadMetricsCase{"NeitherValueNorCode", "U+0041 A 7\nwidth\n",
                       "f.txt:7: 'width' is neither a value (NAME NUMBER) nor a code (U+HEX "
                       "[CHARACTER] ADVANCE)"},
        // A long line is quoted by its start, cut between characters.
        BadMetricsCase{"LongLine",
                       "# \xC2\xB0\n"
                       "01234567890123456789012345678901234567890123456789012345678\xC2\xB0"
                       "0123456789\n",
                       "f.txt:7: '01234567890123456789012345678901234567890123456789012345678"
                       "...' is neither a value (NAME NUMBER) nor a code (U+HEX [CHARACTER] "
                       "ADVANCE)"},
        BadMetricsCase{"CodeWithoutAdvance", "U+0041\n",
                       "f.txt:6: 'U+0041' is neither a value (NAME NUMBER) nor a code (U+HEX "
                       "[CHARACTER] ADVANCE)"},
        BadMetricsCase{"CodeInDecimal", "65 7\n",
                       "f.txt:6: '65' is none of cell-width, cell-height, origin-x, baseline, "
                       "line-height"},
        BadMetricsCase{"TrailingComment", "U+0041 A 7 # wide\n",
                       "f.txt:6: 'U+0041 A 7 # wide' is neither a value (NAME NUMBER) nor a "
                       "code (U+HEX [CHARACTER] ADVANCE)"},
        BadMetricsCase{"UnknownValue", "ascent 3\n",
                       "f.txt:6: 'ascent' is none of cell-width, cell-height, origin-x, "
                       "baseline, line-height"},
        BadMetricsCase{"ValueAgain", "U+0041 7\nbaseline 5\n",
                       "f.txt:7: baseline again (first on line 4)"},
        BadMetricsCase{"CellWiderThanAByte", "cell-width 256\n",
                       "f.txt:6: cell-width '256' is not a whole number from 0 to 255"},
        BadMetricsCase{"ValueNotANumber", "line-height 1.5\n",
                       "f.txt:6: line-height '1.5' is not a whole number from -32768 to 32767"},
        BadMetricsCase{"ValuePastInt16", "origin-x -32769\n",
                       "f.txt:6: origin-x '-32769' is not a whole number from -32768 to 32767"},
        BadMetricsCase{"AdvanceOverAByte", "U+0041 A 256\n",
                       "f.txt:6: the advance '256' of U+0041 is not a whole number from 0 to "
                       "255"},
        BadMetricsCase{"NegativeAdvance", "U+0041 -1\n",
                       "f.txt:6: the advance '-1' of U+0041 is not a whole number from 0 to "
                       "255"},
        // The character changed without its code: which was meant?
        BadMetricsCase{"CharacterNotTheCodes", "U+0041 A 7\nU+0042 C 7\n",
                       "f.txt:7: 'C' is not the character of U+0042 ('B')"},
        BadMetricsCase{"CharacterOfACodeNotShown", "U+0020 _ 4\n",
                       "f.txt:6: '_' is not the character of U+0020"},
        BadMetricsCase{"CodeAgain", "U+0041 7\n# b\nu+41 6\n",
                       "f.txt:8: U+0041 again (first on line 6)"},
        BadMetricsCase{"PastTheLastCode", "U+110000 7\n",
                       "f.txt:6: U+110000 is past U+10FFFF, the last character code"},
        BadMetricsCase{"NoCode", "# none\n",
                       "f.txt: no line gives a code (U+HEX [CHARACTER] ADVANCE)"}),
    [](const ::testing::TestParamInfo<BadMetricsCase>& param) { return param.param.label; });

// Both origin-x and baseline are absent, and the message names only origin-x, the earlier one in
// the order the values are written. With no line at fault, it carries the file name alone.
TEST(MetricsParse, NamesTheFirstValueNoLineGives) {
    const Result<MetricsFile> read =
        parseMetricsText("cell-width 6\ncell-height 5\nline-height 6\nU+0041 7\n", "f.txt");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "f.txt: no line gives origin-x");
}

struct FitCase {
    const char* label;
    std::int32_t cells;
    std::int32_t maxWidth;
    std::int32_t maxHeight;
    const char* error;  // empty when the file fits
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.label;
}

class MetricsFit : public ::testing::TestWithParam<FitCase> {};

// Three codes, the last on line 9, for cells of 6 x 5 (lines 1 and 2).
TEST_P(MetricsFit, HoldsTheFileToTheSheet) {
    const Result<MetricsFile> read =
        parseMetricsText(std::string(kValues) + "U+0041 7\nU+0042 6\n# c\nU+0043 5\n", "f.txt");
    ASSERT_TRUE(read) << read.error();
    const FitCase& c = GetParam();
    const Status fits = checkMetricsFit(*read, "f.txt", c.cells, c.maxWidth, c.maxHeight);
    // Turns success into an empty string, so one comparison covers both outcomes and the error is
    // read only after a refusal.
    EXPECT_EQ(fits ? std::string() : fits.error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetricsFit,
    ::testing::Values(FitCase{"AsManyCodesAsCells", 3, 6, 5, ""},
                      FitCase{"CellsAfterTheLastCode", 16, 6, 5, ""},
                      FitCase{"OneCodeTooMany", 2, 6, 5,
                              "f.txt:9: a code for cell 2, but the sheet has 2 cells (one code a "
                              "cell, in cell order)"},
                      FitCase{"OneCell", 1, 6, 5,
                              "f.txt:7: a code for cell 1, but the sheet has 1 cell (one code a "
                              "cell, in cell order)"},
                      FitCase{"WiderCells", 3, 7, 5,
                              "f.txt:1: cell-width 6, but the sheet's cells are 7 pixels wide "
                              "inside"},
                      FitCase{"LowerCells", 3, 6, 4,
                              "f.txt:2: cell-height 5, but the sheet's cells are 4 pixels high "
                              "inside"}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return param.param.label; });

}  // namespace
}  // namespace cellpack::testing
