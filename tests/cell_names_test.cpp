// SPDX-License-Identifier: MIT
// The --names file: which lines give names, what a name may be, and that
// every refusal names the line at fault.
#include "encode/c_source/cell_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace cellpack::testing {
namespace {

// A name's line is its place in the file counted from 1, and blank lines and comments count too,
// so an editor's line number and a message's line number agree.
TEST(CellNames, OneNameALineBetweenBlankLinesAndComments) {
    const Result<std::vector<CellName>> names = parseCellNames(
        "# the icons, in cell order\n"
        "heart\n"
        "\n"
        "  Star_2\t\r\n"
        "   # empty cell next\n"
        "blank\n"
        "last",  // no newline at the end
        "names.txt");
    ASSERT_TRUE(names) << names.error();
    // The loop below indexes names by the positions of expected, so a shorter list has to stop the
    // test here.
    ASSERT_EQ(names->size(), 4u);
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"heart", 2}, {"Star_2", 4}, {"blank", 6}, {"last", 7}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*names)[i].name, expected[i].first);
        EXPECT_EQ((*names)[i].line, expected[i].second);
    }
}

// The label becomes part of the test's name, so it must be unique in its suite and hold just
// letters and digits. The error is compared whole, file name and line included.
struct BadNamesCase {
    const char* label;
    const char* text;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// a failure then shows the label.
void PrintTo(const BadNamesCase& c, std::ostream* out) {
    *out << c.label;
}

class BadNames : public ::testing::TestWithParam<BadNamesCase> {};

// The error may be read only once the parse is known to have failed, hence the ASSERT before the
// comparison.
TEST_P(BadNames, AreRefusedNamingTheLine) {
    const Result<std::vector<CellName>> names = parseCellNames(GetParam().text, "n.txt");
    ASSERT_FALSE(names);
    EXPECT_EQ(names.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadNames,
    ::testing::Values(
        BadNamesCase{"NotAName", "a\n\nheart-2\n",
                     "n.txt:3: 'heart-2' is not a C name (letters, digits and _, not starting "
                     "with a digit)"},
        BadNamesCase{"LeadingDigit", "2x\n",
                     "n.txt:1: '2x' is not a C name (letters, digits and _, not starting with a "
                     "digit)"},
        BadNamesCase{"TwoOnOneLine", "a b\n",
                     "n.txt:1: 'a b' is not a C name (letters, digits and _, not starting with a "
                     "digit)"},
        BadNamesCase{"TrailingComment", "a # first\n",
                     "n.txt:1: 'a # first' is not a C name (letters, digits and _, not starting "
                     "with a digit)"},
        BadNamesCase{"LeadingUnderscore", "a\n_b\n",
                     "n.txt:2: '_b' starts with _ or holds __, which would make its macro a "
                     "reserved name"},
        BadNamesCase{"DoubleUnderscore", "a__b\n",
                     "n.txt:1: 'a__b' starts with _ or holds __, which would make its macro a "
                     "reserved name"},
        BadNamesCase{"HeaderMacro", "a\nCell_Count\n",
                     "n.txt:2: 'Cell_Count' would give its macro the name of the header's own "
                     "..._CELL_COUNT"},
        BadNamesCase{"FirstCodeMacro", "first_code\n",
                     "n.txt:1: 'first_code' would give its macro the name of the header's own "
                     "..._FIRST_CODE"},
        BadNamesCase{"DuplicateInOtherCase", "heart\n# x\nstar\nHEART\n",
                     "n.txt:4: 'HEART' gives the same macro as 'heart' on line 1"},
        // Only the start of the file may hold a byte-order mark.
        BadNamesCase{"ByteOrderMarkLater",
                     "a\n\xEF\xBB\xBF"
                     "b\n",
                     "n.txt:2: '\xEF\xBB\xBF"
                     "b' is not a C name (letters, digits and _, not "
                     "starting with a digit)"}),
    [](const ::testing::TestParamInfo<BadNamesCase>& param) { return param.param.label; });

// The names in text must all be good ones, as only their number against cells is under test.
struct CountCase {
    const char* label;
    const char* text;
    std::int32_t cells;
    const char* error;  // "" when the count fits
};

void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.label;
}

class NameCount : public ::testing::TestWithParam<CountCase> {};

// Parsing knows nothing of the sheet, so the count is a second step on its result. A Status that
// succeeded is expected to give an empty error.
TEST_P(NameCount, IsOneNameACell) {
    const Result<std::vector<CellName>> names = parseCellNames(GetParam().text, "n.txt");
    ASSERT_TRUE(names) << names.error();
    const Status fits = checkCellNameCount(*names, "n.txt", GetParam().cells);
    EXPECT_EQ(fits.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameCount,
    ::testing::Values(
        CountCase{"Exact", "a\nb\n", 2, ""}, CountCase{"NoCellsNoNames", "# none\n", 0, ""},
        CountCase{"OneTooMany", "a\n\nb\nc\n", 2,
                  "n.txt:4: a name for cell 2, but the sheet has 2 cells (one name a cell, in "
                  "cell order)"},
        CountCase{"TooFew", "a\nb\n\n# more later\n", 3,
                  "n.txt:2: the last name, for cell 1, but the sheet has 3 cells (one name a "
                  "cell, in cell order)"},
        CountCase{"NamesForNoCells", "a\n", 0,
                  "n.txt:1: a name for cell 0, but the sheet has 0 cells (one name a cell, in "
                  "cell order)"},
        CountCase{"NoNames", "\n# nothing\n", 1, "n.txt: no names, but the sheet has 1 cell"},
        // As editors write it: the mark is no part of the first name.
        CountCase{"ByteOrderMarkAtStart",
                  "\xEF\xBB\xBF"
                  "a\nb\n",
                  2, ""},
        CountCase{"ByteOrderMarkBeforeAComment", "\xEF\xBB\xBF# icons\na\n", 1, ""}),
    [](const ::testing::TestParamInfo<CountCase>& param) { return param.param.label; });

// No sheet has more than 255 cells: a file of many thousand names is read
// only up to its 256th name, which the count then refuses by its line, and
// what follows (here a repeat of the first name) is never looked at.
TEST(CellNames, StopAfterTheNameNoSheetHasRoomFor) {
    std::string text;
    // These names all differ, so nothing before the last line could be refused as a repeat.
    for (int k = 0; k < 100000; ++k) text.append("n").append(std::to_string(k)).append("\n");
    text += "N0\n";
    const Result<std::vector<CellName>> names = parseCellNames(text, "n.txt");
    ASSERT_TRUE(names) << names.error();
    // One name more than the largest sheet has cells is enough to prove the file too long.
    ASSERT_EQ(names->size(), 256u);
    EXPECT_EQ(names->back().name, "n255");
    EXPECT_EQ(names->back().line, 256);
    EXPECT_EQ(checkCellNameCount(*names, "n.txt", 255).error(),
              "n.txt:256: a name for cell 255, but the sheet has 255 cells (one name a cell, in "
              "cell order)");
}

// A name whose macro, IDENT_NAME, would be one that the generated files
// use themselves gives C that does not compile: refused, naming its line.
struct BesideCase {
    // The macro is ident and the name joined by an underscore, in upper case: Cellpack_Data and
    // Include give CELLPACK_DATA_INCLUDE.
    const char* label;
    const char* ident;
    const char* names;
    const char* error;  // "" when the names serve
};

void PrintTo(const BesideCase& c, std::ostream* os) {
    *os << c.label;
}

class NamesBeside : public ::testing::TestWithParam<BesideCase> {};

// Each name passes the parser by itself; whether it clashes depends on ident, which only the
// second check is given.
TEST_P(NamesBeside, KeepClearOfTheGeneratedFilesOwnMacros) {
    const Result<std::vector<CellName>> names = parseCellNames(GetParam().names, "n.txt");
    ASSERT_TRUE(names) << names.error();
    const Status beside = checkCellNamesBeside(*names, "n.txt", GetParam().ident);
    EXPECT_EQ(beside ? std::string() : beside.error(), GetParam().error);
}

// The whole macro has to match. CELLPACK_DATA_STORAGE is refused, while CELLPACK_DATA_STORAGES and
// CELLPACK_DATA pass. The names kept clear of do not follow ident: under icons, data_storage gives
// ICONS_DATA_STORAGE, which is free.
INSTANTIATE_TEST_SUITE_P(
    Macros, NamesBeside,
    ::testing::Values(
        BesideCase{"Storage", "cellpack", "heart\ndata_storage\n",
                   "n.txt:2: 'data_storage' would give its macro the name CELLPACK_DATA_STORAGE, "
                   "which the generated files use themselves"},
        BesideCase{"IncludeInAnyCase", "Cellpack_Data", "Include\n",
                   "n.txt:1: 'Include' would give its macro the name CELLPACK_DATA_INCLUDE, which "
                   "the generated files use themselves"},
        BesideCase{"Attributes", "cellpack", "data_attributes\n",
                   "n.txt:1: 'data_attributes' would give its macro the name "
                   "CELLPACK_DATA_ATTRIBUTES, which the generated files use themselves"},
        BesideCase{"Guard", "cellpack", "star\ncellpack_h\n",
                   "n.txt:2: 'cellpack_h' would give its macro the name CELLPACK_CELLPACK_H, "
                   "which the generated files use themselves"},
        BesideCase{"OtherArray", "icons", "data_storage\nicons_h\n", ""},
        BesideCase{"NearMisses", "cellpack", "data\ndata_storages\nh\n", ""}),
    [](const ::testing::TestParamInfo<BesideCase>& param) { return param.param.label; });

}  // namespace
}  // namespace cellpack::testing
