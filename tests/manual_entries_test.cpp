// SPDX-License-Identifier: MIT
// The table of the manual's entries: how a shape matches the lines it
// stands for, and how an entry is written as roff for the manual pages.
#include "report/manual_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace cellpack {
namespace {

struct ShapeCase {
    const char* name;
    const char* shape;
    const char* line;
    bool matches;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, MatchTheLinesTheyStandFor) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(hasShape(c.line, c.shape), c.matches) << c.shape << "\n" << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    ::testing::Values(
        ShapeCase{"ValueInQuotes", "t: cannot read '{FILE}': {REASON}",
                  "t: cannot read 'a b.bin': No such file or directory", true},
        ShapeCase{"StreamForAQuotedValue", "t: cannot load sheet '{SHEET}': {REASON}",
                  "t: cannot load sheet (standard input): the file is empty", true},
        ShapeCase{"ValueIsNeverEmpty", "t: cannot read '{FILE}': {REASON}", "t: cannot read '': x",
                  false},
        ShapeCase{"CountIsDigits", "t: {N} pixels", "t: some pixels", false},
        ShapeCase{"PlaceAmongParentheses", "t: at (x = {X}, y = 0 to 4)",
                  "t: at (x = 13, y = 0 to 4)", true},
        ShapeCase{"EitherForm", "t: {N} pixel{s|} {lie|lies} here", "t: 1 pixel lies here", true},
        ShapeCase{"NestedForm", "t: {every pixel|{N} of the {N} pixels} of row 0",
                  "t: 25 of the 27 pixels of row 0", true},
        ShapeCase{"EllipsisTakesAnything", "t: grid ...; key ...", "t: grid 3 of 4; key #FFF",
                  true},
        ShapeCase{"WholeLineOnly", "t: not writing the sheet",
                  "t: not writing the sheet to a terminal", false},
        ShapeCase{"WordsAsTheyStand", "t: are the same file", "t: are the same files", false},
        // --annotate over an artist's image: the refusal's row stands ready
        // for the line it gives.
        ShapeCase{"AnnotateOverArtwork", manualEntry(Refusal::AnnotateOverArtwork).shape.data(),
                  "cellpack: 'icons.png' is a PNG image that cellpack did not draw, so cellpack "
                  "does not replace it with the picture",
                  true},
        ShapeCase{"ImageAsOutIsAnotherRefusal", manualEntry(Refusal::ImageAsOut).shape.data(),
                  "cellpack: 'icons.png' is a PNG image that cellpack did not draw, so cellpack "
                  "does not replace it with the picture",
                  false}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) { return std::string(p.param.name); });

// An entry as the manual page shows it: its name as the tag, the line in
// bold with its values in italics and the main of its forms, then the
// cause and the fix; minus signs escaped.
TEST(ManualSections, WriteEachEntryAsATaggedParagraph) {
    const std::string section = manualSection(ManualPage::Cellpack, ManualSection::Diagnostics);
    EXPECT_NE(section.find(".TP\n.B a warning under \\-\\-strict\n.br\n"
                           "\\fBcellpack: not writing '\\fIOUT\\fB': \\-\\-strict makes every "
                           "warning a failure\\fR\n.br\nCause: warnings (the lines above) were "
                           "given under \\-\\-strict; OUT and the header stay as they were.\n.br\n"
                           "Fix: mend the sheet as the warnings say, or leave out \\-\\-strict.\n"),
              std::string::npos)
        << section;
    // Entries of both tools stand on each page, and only there.
    const std::string unpack = manualSection(ManualPage::Cellunpack, ManualSection::Diagnostics);
    EXPECT_NE(unpack.find(".B out of memory\n"), std::string::npos);
    EXPECT_EQ(unpack.find("cellpack: not writing"), std::string::npos);
    EXPECT_EQ(manualSection(ManualPage::Cellunpack, ManualSection::Warnings).find("cellpack:"),
              std::string::npos);
}

// Every warning's kind has a name for --allow, no two the same, shown in
// its manual entry under the entry's own name.
TEST(ManualSections, NameEveryWarningKindForTheCommandLine) {
    const std::vector<std::string_view> kinds = warningKinds();
    ASSERT_EQ(kinds.size(), warningEntries().size());
    EXPECT_EQ(std::set<std::string_view>(kinds.begin(), kinds.end()).size(), kinds.size());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "off-key"), kinds.end());
    const std::string section = manualSection(ManualPage::Cellpack, ManualSection::Warnings);
    EXPECT_NE(
        section.find(".TP\n.B marks side by side\n.br\nKind: \\fBmarks\\-side\\-by\\-side\\fR\n"
                     ".br\n\\fBcellpack: warning:"),
        std::string::npos)
        << section;
    // Refusals have no kind.
    EXPECT_EQ(manualSection(ManualPage::Cellpack, ManualSection::Diagnostics).find("Kind:"),
              std::string::npos);
}

}  // namespace
}  // namespace cellpack
