// The shared command-line parser and cellpack's reading of it.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "run/pack_options.h"

namespace cellpack::testing {
namespace {

ParsedPackCommand parse(const std::vector<const char*>& args) {
    return parsePackCommand(std::span<const char* const>(args.data(), args.size()));
}

struct FormCase {
    const char* label;
    std::vector<const char*> args;
    PackOptions expected;
};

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
    ASSERT_EQ(parsed.command, PackCommand::Pack) << parsed.usageError;
    EXPECT_EQ(parsed.options.sheetPath, c.expected.sheetPath);
    EXPECT_EQ(parsed.options.outputPath, c.expected.outputPath);
    EXPECT_EQ(parsed.options.quiet, c.expected.quiet);
    EXPECT_EQ(parsed.options.strict, c.expected.strict);
    EXPECT_EQ(parsed.options.format, c.expected.format);
    EXPECT_EQ(parsed.options.name, c.expected.name);
    EXPECT_EQ(parsed.options.headerPath, c.expected.headerPath);
}

void quietC(PackOptions& o) {
    o.quiet = true;
    o.format = OutputFormat::CSource;
}
void strictNamed(PackOptions& o) {
    o.strict = true;
    o.format = OutputFormat::CSource;
    o.name = "icons";
    o.headerPath = "icons.h";
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, PackCommandForms,
    ::testing::Values(
        FormCase{"plain", {"s.bmp", "o.c"}, packPaths("s.bmp", "o.c")},
        FormCase{"grouped with value", {"-qfc", "s.bmp", "o.c"}, with(quietC)},
        FormCase{"grouped, value next", {"-qf", "c", "s.bmp", "o.c"}, with(quietC)},
        FormCase{"long with equals", {"--quiet", "--format=c", "s.bmp", "o.c"}, with(quietC)},
        FormCase{
            "long, value next, after paths", {"s.bmp", "o.c", "--format", "c", "-q"}, with(quietC)},
        FormCase{"later format wins", {"-f", "bin", "s.bmp", "-q", "o.c", "-f", "c"}, with(quietC)},
        FormCase{"named with header",
                 {"--strict", "-fc", "--name=icons", "--header", "icons.h", "s.bmp", "o.c"},
                 with(strictNamed)},
        FormCase{"dash paths", {"-", "-"}, packPaths("-", "-")},
        FormCase{"paths after --", {"--", "-q", "--strict"}, packPaths("-q", "--strict")},
        FormCase{"value that looks like an option",
                 {"--header", "-x.h", "-fc", "s.bmp", "o.c"},
                 [] {
                     PackOptions o = packPaths("s.bmp", "o.c");
                     o.format = OutputFormat::CSource;
                     o.headerPath = "-x.h";
                     return o;
                 }()}),
    [](const ::testing::TestParamInfo<FormCase>& param) {
        std::string name = param.param.label;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(CommandLine, DashAloneIsAnOperandAndDoubleDashEndsOptions) {
    const std::vector<const char*> args = {"-", "--", "-q", "--"};
    const KnownOption knownOptions[] = {{'q', "quiet", false}};
    const CommandLine line = parseCommandLine(args, knownOptions);
    ASSERT_TRUE(line.ok()) << line.error;
    EXPECT_TRUE(line.options.empty());
    EXPECT_EQ(line.operands, (std::vector<std::string>{"-", "-q", "--"}));
}

TEST(CommandLine, OptionValueIsTheLastGiven) {
    const std::vector<const char*> args = {"--name=a", "-n", "b", "-nc"};
    const KnownOption knownOptions[] = {{'n', "name", true}};
    const CommandLine line = parseCommandLine(args, knownOptions);
    ASSERT_TRUE(line.ok()) << line.error;
    ASSERT_NE(optionValue(line, "name"), nullptr);
    EXPECT_EQ(*optionValue(line, "name"), "c");
    EXPECT_EQ(optionValue(line, "other"), nullptr);
}

}  // namespace
}  // namespace cellpack::testing
