// SPDX-License-Identifier: MIT
// The shared command-line parser and cellpack's reading of it.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "cli/pack_options.h"

namespace cellpack::testing {
namespace {

// The arguments start at the first option or operand, with no program name in front, so a case
// lists just what a user types after the command. The span borrows the vector's storage, so the
// vector must live until parsePackCommand returns.
ParsedPackCommand parse(const std::vector<const char*>& args) {
    return parsePackCommand(std::span<const char* const>(args.data(), args.size()));
}

// One command line and the options it must produce. The args are pointers to string literals,
// which last for the whole program, so copies of a case stay valid.
struct FormCase {
    const char* label;
    std::vector<const char*> args;
    PackOptions expected;
};

// Builds an expectation from the one packPaths gives for s.bmp and o.c, so that a case states just
// its differences. The parameter is a plain function pointer, so it takes the named functions
// below or a lambda without captures.
PackOptions with(void (*change)(PackOptions&)) {
    PackOptions options = packPaths("s.bmp", "o.c");
    change(options);
    return options;
}

// Names the case in test output instead of a dump of its bytes.
void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.label;
}

class PackCommandForms : public ::testing::TestWithParam<FormCase> {};

// Every spelling of the same request gives the same options.
TEST_P(PackCommandForms, GiveTheseOptions) {
    const FormCase& c = GetParam();
    const ParsedPackCommand parsed = parse(c.args);
    // A refused command line ends the test here and prints the parser's message. Comparing the
    // options of a command that is not Pack would only add misleading failures.
    ASSERT_EQ(parsed.command, PackCommand::Pack) << parsed.usageError;
    // The options are compared field by field, so a failure names the field that differs. A field
    // added to PackOptions is checked here only once it has its own line.
    EXPECT_EQ(parsed.options.sheetPath, c.expected.sheetPath);
    EXPECT_EQ(parsed.options.outputPath, c.expected.outputPath);
    EXPECT_EQ(parsed.options.hasOutput, c.expected.hasOutput);
    EXPECT_EQ(parsed.options.quiet, c.expected.quiet);
    EXPECT_EQ(parsed.options.strict, c.expected.strict);
    EXPECT_EQ(parsed.options.format, c.expected.format);
    EXPECT_EQ(parsed.options.name, c.expected.name);
    EXPECT_EQ(parsed.options.headerPath, c.expected.headerPath);
    EXPECT_EQ(parsed.options.namesPath, c.expected.namesPath);
    EXPECT_EQ(parsed.options.firstCode, c.expected.firstCode);
    EXPECT_EQ(parsed.options.nearest, c.expected.nearest);
    EXPECT_EQ(parsed.options.allowed, c.expected.allowed);
}

// The format is set by hand because packPaths does not read it off the name o.c. The "explicit
// bin" case relies on that: it expects the packPaths result as it stands, though OUT ends in .c.
void cSource(PackOptions& o) {
    o.format = OutputFormat::CSource;
}
// Replaces the output path that with() filled in. The path must come back as typed, in upper case,
// while its ending still selects C source.
void cSourceUpper(PackOptions& o) {
    o.outputPath = "O.C";
    o.format = OutputFormat::CSource;
}
// Shared by several spellings that differ in grouping, in order and in how the value is attached,
// which shows that they all mean the same.
void quietC(PackOptions& o) {
    o.quiet = true;
    o.format = OutputFormat::CSource;
}
// Header and names appear together because a names file without a header is refused, as the
// NamesWithoutHeader case shows.
void cellNames(PackOptions& o) {
    o.format = OutputFormat::CSource;
    o.headerPath = "icons.h";
    o.namesPath = "names.txt";
}
// 1114111 is 0x10FFFF, the last Unicode code point and the highest code accepted. The decimal and
// the U+ spelling must both arrive at it.
void lastCode(PackOptions& o) {
    o.format = OutputFormat::CSource;
    o.headerPath = "font.h";
    o.firstCode = 1114111;
}
// The expected value of 0x20, which is 2 * 16 + 0 = 32.
void spaceCode(PackOptions& o) {
    o.format = OutputFormat::CSource;
    o.headerPath = "font.h";
    o.firstCode = 32;
}
// The name is expected exactly as --name gave it, beside the header path and independent of it.
void strictNamed(PackOptions& o) {
    o.strict = true;
    o.format = OutputFormat::CSource;
    o.name = "icons";
    o.headerPath = "icons.h";
}

// In -qfc, q takes no value, so parsing goes on to f, which takes the rest of the argument, c, as
// its value. In -qf nothing is left after f, so the next argument is the value. When --format is
// given twice, as in -f bin followed by -f c, the later one replaces the earlier.
INSTANTIATE_TEST_SUITE_P(
    Spellings, PackCommandForms,
    ::testing::Values(
        // OUT's name asks for C source; an explicit --format wins over it.
        FormCase{"plain", {"s.bmp", "o.c"}, with(cSource)},
        FormCase{"explicit bin", {"-f", "bin", "s.bmp", "o.c"}, packPaths("s.bmp", "o.c")},
        FormCase{"upper-case name", {"s.bmp", "O.C"}, with(cSourceUpper)},
        FormCase{"grouped with value", {"-qfc", "s.bmp", "o.c"}, with(quietC)},
        FormCase{"grouped, value next", {"-qf", "c", "s.bmp", "o.c"}, with(quietC)},
        FormCase{"long with equals", {"--quiet", "--format=c", "s.bmp", "o.c"}, with(quietC)},
        FormCase{
            "long, value next, after paths", {"s.bmp", "o.c", "--format", "c", "-q"}, with(quietC)},
        FormCase{"later format wins", {"-f", "bin", "s.bmp", "-q", "o.c", "-f", "c"}, with(quietC)},
        FormCase{"named with header",
                 {"--strict", "-fc", "--name=icons", "--header", "icons.h", "s.bmp", "o.c"},
                 with(strictNamed)},
        FormCase{"names",
                 {"-fc", "--header=icons.h", "--names", "names.txt", "s.bmp", "o.c"},
                 with(cellNames)},
        FormCase{"first code",
                 {"s.bmp", "--first-code=1114111", "o.c", "-fc", "--header", "font.h"},
                 with(lastCode)},
        FormCase{"first code in hex",
                 {"s.bmp", "--first-code=0x20", "o.c", "-fc", "--header", "font.h"},
                 with(spaceCode)},
        FormCase{"first code as U+",
                 {"s.bmp", "--first-code", "U+10FFFF", "o.c", "-fc", "--header", "font.h"},
                 with(lastCode)},
        // Every --allow counts, each split at its commas.
        FormCase{"nearest and allowed kinds",
                 {"--allow=off-key,marks-side-by-side", "s.bmp", "--nearest", "o.c", "--allow",
                  "bmp-alpha"},
                 [] {
                     // The first --allow is split at its comma into two kinds and the second adds
                     // a third. This differs from --format, where a later value replaces the
                     // earlier one.
                     PackOptions o = packPaths("s.bmp", "o.c");
                     o.format = OutputFormat::CSource;
                     o.nearest = true;
                     o.allowed = {"off-key", "marks-side-by-side", "bmp-alpha"};
                     return o;
                 }()},
        FormCase{"dash paths", {"-", "-"}, packPaths("-", "-")},
        FormCase{"paths after --", {"--", "-q", "--strict"}, packPaths("-q", "--strict")},
        FormCase{"value that looks like an option",
                 {"--header", "-x.h", "-fc", "s.bmp", "o.c"},
                 [] {
                     // An option that needs a value takes the next argument even if it begins with
                     // a dash. Were -x.h read as options instead, the command would fail with
                     // "unknown option '-x'".
                     PackOptions o = packPaths("s.bmp", "o.c");
                     o.format = OutputFormat::CSource;
                     o.headerPath = "-x.h";
                     return o;
                 }()}),
    [](const ::testing::TestParamInfo<FormCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, so the other characters of
        // a label become underscores: "grouped, value next" turns into "grouped__value_next". Two
        // labels that differ only in such characters would give the same name, which GoogleTest
        // refuses.
        std::string name = param.param.label;
        for (char& ch : name) {
            // The cast is needed because std::isalnum is undefined for negative values other than
            // EOF, and a plain char may be negative.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// One command line that must be refused, with the complete message expected. Unlike the labels of
// FormCase, these are used as test names unchanged, so they may hold no spaces or punctuation and
// must differ within one instantiation.
struct UsageCase {
    const char* label;
    std::vector<const char*> args;
    const char* error;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// UsageCase.
void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.label;
}

// Several instantiations below feed this one suite, each with its own prefix, so a new group of
// mistakes needs only another table.
class PackUsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(PackUsageErrors, NameTheMistake) {
    const ParsedPackCommand parsed = parse(GetParam().args);
    EXPECT_EQ(parsed.command, PackCommand::Usage);
    // The whole text must match, including any suggestion at its end. So --scal has to name
    // --scale, while --namez, equally near two options, must end without a guess.
    EXPECT_EQ(parsed.usageError, GetParam().error);
}

// The limit is tested one step beyond: 1114112 is 1114111 + 1, and U+110000 is the same number in
// hex. The message quotes the value as it was typed, not as a converted number. With --first-code=
// the value is present but empty, so it is quoted as ''.
INSTANTIATE_TEST_SUITE_P(
    CellMacros, PackUsageErrors,
    ::testing::Values(UsageCase{"NamesAndFirstCode",
                                {"-fc", "--header=h.h", "--names=n.txt", "--first-code=32", "s.bmp",
                                 "o.c"},
                                "--names and --first-code exclude each other"},
                      UsageCase{"NamesWithoutHeader",
                                {"-fc", "--names=n.txt", "s.bmp", "o.c"},
                                "--names and --first-code go with --header"},
                      UsageCase{"FirstCodeWithoutC",
                                {"--first-code=32", "s.bmp", "o.bin"},
                                "--names and --first-code go with --header"},
                      UsageCase{"NamesFromStandardInput",
                                {"-fc", "--header=h.h", "--names=-", "s.bmp", "o.c"},
                                "--names needs a file name"},
                      UsageCase{"CodeAboveUnicode",
                                {"-fc", "--header=h.h", "--first-code=1114112", "s.bmp", "o.c"},
                                "--first-code '1114112' is not a number from 0 to 1114111"},
                      UsageCase{"NegativeCode",
                                {"-fc", "--header=h.h", "--first-code=-1", "s.bmp", "o.c"},
                                "--first-code '-1' is not a number from 0 to 1114111"},
                      UsageCase{"HexCodeAboveUnicode",
                                {"-fc", "--header=h.h", "--first-code=U+110000", "s.bmp", "o.c"},
                                "--first-code 'U+110000' is not a number from 0 to 1114111"},
                      UsageCase{"CodeNotANumber",
                                {"-fc", "--header=h.h", "--first-code=0x2G", "s.bmp", "o.c"},
                                "--first-code '0x2G' is not a number from 0 to 1114111"},
                      UsageCase{"EmptyCode",
                                {"-fc", "--header=h.h", "--first-code=", "s.bmp", "o.c"},
                                "--first-code '' is not a number from 0 to 1114111"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return param.param.label; });

// A kind --allow does not know, also an empty one, lists the kinds.
const std::string kKinds =
    "; the kinds are decoder-note, bmp-alpha, missing-glyphs, no-unicode-map, short-key, "
    "equal-key-colours, no-column-marks, "
    "no-row-marks, off-key, snapped, no-key, misplaced-key, marks-everywhere, marks-side-by-side, "
    "missing-mark, near-shades, ink-outside-cells, degenerate-grid, scaled-sheet, lossy-sheet and "
    "key-out-of-order";
// Built from kKinds, so it must stay below it: objects at namespace scope in one file are
// initialised in the order of their definitions.
const std::string kUnknownKind = "--allow: 'offkey' is no kind of warning" + kKinds;
// An empty kind arises in two ways: from --allow= with nothing after it, and from a trailing
// comma, since splitting "off-key," leaves an empty last piece.
const std::string kEmptyKind = "--allow: '' is no kind of warning" + kKinds;
// The cases hold c_str() pointers into the strings above, which therefore have to outlive the
// tests and stay unmodified. In the second case the known kinds before the bad one do not hide it,
// and only the bad piece, 'offkey', is quoted.
INSTANTIATE_TEST_SUITE_P(
    AllowedKinds, PackUsageErrors,
    ::testing::Values(
        UsageCase{"UnknownKind", {"--allow=offkey", "s.bmp", "o.bin"}, kUnknownKind.c_str()},
        UsageCase{"UnknownAfterAKnownOne",
                  {"--allow=no-key", "--allow=no-row-marks,offkey", "s.bmp", "o.bin"},
                  kUnknownKind.c_str()},
        UsageCase{"EmptyKind", {"--allow=", "s.bmp", "o.bin"}, kEmptyKind.c_str()},
        UsageCase{"TrailingComma", {"--allow=off-key,", "s.bmp", "o.bin"}, kEmptyKind.c_str()}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return param.param.label; });

// Options that need another option, or OUT in C source, to mean anything.
INSTANTIATE_TEST_SUITE_P(OutputOptions, PackUsageErrors,
                         ::testing::Values(UsageCase{"ScaleWithoutAnnotate",
                                                     {"--scale=2", "s.bmp", "o.bin"},
                                                     "--scale goes with --annotate"},
                                           UsageCase{"HeaderWithoutC",
                                                     {"--header=c.h", "s.bmp", "o.bin"},
                                                     "--name and --header go with --format=c"},
                                           UsageCase{"EmptyHeader",
                                                     {"-fc", "--header=", "s.bmp", "o.c"},
                                                     "--header needs a file name"}),
                         [](const ::testing::TestParamInfo<UsageCase>& param) {
                             return param.param.label;
                         });

// A long option not in the table is refused; one that is a slip away from
// a single option names it, whichever form it was given in.
INSTANTIATE_TEST_SUITE_P(
    UnknownOptions, PackUsageErrors,
    ::testing::Values(
        UsageCase{"Swapped",
                  {"--stirct", "s.bmp", "o.bin"},
                  "unknown option '--stirct'; did you mean '--strict'?"},
        UsageCase{"LetterMissingWithValue",
                  {"--anotate=x.png", "s.bmp"},
                  "unknown option '--anotate'; did you mean '--annotate'?"},
        UsageCase{"LetterMissingValueNext",
                  {"--scal", "4", "s.bmp", "o.bin"},
                  "unknown option '--scal'; did you mean '--scale'?"},
        UsageCase{"TwoEdits",
                  {"--frist-cod=32", "s.bmp", "o.bin"},
                  "unknown option '--frist-cod'; did you mean '--first-code'?"},
        // One edit from --name and from --names alike: no guess.
        UsageCase{"TwoEquallyNear", {"--namez", "s.bmp", "o.bin"}, "unknown option '--namez'"},
        // Nearer to --name than to --names: the nearer one.
        UsageCase{"OneNearer",
                  {"--nam", "s.bmp", "o.bin"},
                  "unknown option '--nam'; did you mean '--name'?"},
        UsageCase{"ThreeEdits", {"--quitely", "s.bmp", "o.bin"}, "unknown option '--quitely'"},
        UsageCase{
            "NothingNear", {"--frobnicate", "s.bmp", "o.bin"}, "unknown option '--frobnicate'"},
        UsageCase{"ShortOption", {"-x", "s.bmp", "o.bin"}, "unknown option '-x'"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return param.param.label; });

// Works on parseCommandLine directly with a small table of its own, so it does not depend on the
// options of the pack command.
TEST(CommandLine, DashAloneIsAnOperandAndDoubleDashEndsOptions) {
    // The first -- ends the options and is dropped. What follows is kept as it stands, so -q is
    // not read as the known option and the second -- is an operand itself.
    const std::vector<const char*> args = {"-", "--", "-q", "--"};
    const KnownOption knownOptions[] = {{'q', "quiet", false, "", ""}};
    const Result<CommandLine> parsed = parseCommandLine(args, knownOptions);
    // Must come before the dereference below, which needs a successful result.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const CommandLine& line = *parsed;
    EXPECT_TRUE(line.options.empty());
    EXPECT_EQ(line.operands, (std::vector<std::string>{"-", "-q", "--"}));
}

TEST(CommandLine, OptionValueIsTheLastGiven) {
    // The three ways to attach a value, in turn: after an equals sign, as the next argument, and
    // joined to the letter. The values are a, b and c, so the last one, c, must win.
    const std::vector<const char*> args = {"--name=a", "-n", "b", "-nc"};
    // The true marks an option that takes a value. That is why the c in -nc is read as its value
    // and not as another short option.
    const KnownOption knownOptions[] = {{'n', "name", true, "NAME", ""}};
    const Result<CommandLine> parsed = parseCommandLine(args, knownOptions);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const CommandLine& line = *parsed;
    // Options are looked up by their row in the table: row 0 is --name,
    // row 1 stands for an option that was not given.
    ASSERT_NE(optionValue(line, std::size_t{0}), nullptr);
    EXPECT_EQ(*optionValue(line, std::size_t{0}), "c");
    EXPECT_EQ(optionValue(line, std::size_t{1}), nullptr);
}

// The one reader of character codes: decimal, 0x or 0X hex, U+ hex, up to
// the last Unicode code point. A code of -1 marks a text it refuses, which
// leaves the value as it was.
TEST(CommandLine, CharacterCodesAreDecimalOrHex) {
    // The code -1 can stand for a refusal because accepted codes start at 0.
    struct Case {
        const char* text;
        std::int32_t code;
    };
    // U+00e9 is 14 * 16 + 9 = 233, so lower-case hex digits count, though a lower-case u+ prefix
    // does not. Leading zeros do not affect the range: U+0010FFFF is still 1114111. The very long
    // numbers exceed 32 bits and must be refused, not cut down: the low 32 bits of 0xFFFFFFFFFFFF
    // alone would read as -1. Signs and spaces are refused on either side of a number.
    const Case cases[] = {
        {"0", 0},
        {"32", 32},
        {"0x20", 32},
        {"0X20", 32},
        {"U+0020", 32},
        {"0xff", 255},
        {"U+00e9", 233},
        {"1114111", 1114111},
        {"0x10FFFF", 1114111},
        {"U+0010FFFF", 1114111},
        {"0000000032", 32},
        {"1114112", -1},
        {"0x110000", -1},
        {"U+110000", -1},
        {"99999999999999", -1},
        {"0xFFFFFFFFFFFF", -1},
        {"", -1},
        {"0x", -1},
        {"U+", -1},
        {"u+20", -1},
        {"x20", -1},
        {"20h", -1},
        {"-1", -1},
        {"+32", -1},
        {" 32", -1},
        {"32 ", -1},
        {"0x-1", -1},
        {"U+0x20", -1},
        {"0b1", -1},
        {"3.5", -1},
    };
    for (const Case& c : cases) {
        // Adds the text to any failure in this round, since the failing line is the same for every
        // case.
        SCOPED_TRACE(c.text);
        // Set afresh for each case, so a value left by the one before cannot pass for a result.
        std::int32_t code = -1;
        EXPECT_EQ(parseCharacterCode(c.text, code), c.code >= 0);
        // Checks both outcomes with one comparison: an accepted text must store its number, and a
        // refused one must leave the starting -1 in place.
        EXPECT_EQ(code, c.code);
    }
}

}  // namespace
}  // namespace cellpack::testing
