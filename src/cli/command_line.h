// SPDX-License-Identifier: MIT
// A small command-line parser shared by cellpack and cellunpack.
//
// The conventions are the usual Unix ones, with no dependence on the
// platform's getopt or on the environment:
// - an argument that starts with '-' and is longer than "-" is an option;
// - long options take their value as "--name=value" or "--name value";
// - short options may be grouped ("-qs"); a short option that takes a value
//   takes the rest of its group, or the next argument ("-fc", "-f c");
// - options may stand before, between or after the operands;
// - "--" ends the options: everything after it is an operand;
// - "-" alone is an operand (standard input or output, by the caller's
//   convention).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "sheet/layout.h"

namespace cellpack {

// One row of a tool's option table: how it is spelled, and its lines in
// --help, so an option's name, parsing and help come from one place.
struct KnownOption {
    char shortName = 0;         // 0 when the option has no short form
    std::string_view longName;  // without the leading "--"
    bool takesValue = false;
    std::string_view valueName;  // as --help shows it: --format=FORMAT
    std::string_view help;       // its help text, lines ending in '\n' but the last
};

// A tool's option table is indexed by an enum of its options (one
// enumerator per row, in the table's order), so a lookup names the option
// by its enumerator and a misspelt option does not compile.
template <class Option>
struct OptionRow {
    Option option;
    KnownOption known;
};

// The rows of `rows` as the parser takes them; a row that does not stand at
// its enumerator's index stops the compilation.
template <class Option, std::size_t N>
consteval std::array<KnownOption, N> optionTable(const std::array<OptionRow<Option>, N>& rows) {
    std::array<KnownOption, N> table{};
    for (std::size_t k = 0; k < N; ++k) {
        if (static_cast<std::size_t>(rows[k].option) != k)
            throw "an option table's row stands out of its enumerator's order";
        table[k] = rows[k].known;
    }
    return table;
}

struct ParsedOption {
    std::size_t row = 0;        // the known option's index in the table
    std::string_view longName;  // the known option's long name, whichever form was used
    std::string value;          // empty for an option without a value
};

struct CommandLine {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;  // the paths and other plain arguments
};

// Parses `args` (argv[1] on) against `knownOptions`. An unknown option, a
// missing value, or a value given to an option that takes none is a usage
// error, given in words.
Result<CommandLine> parseCommandLine(std::span<const char* const> args,
                                     std::span<const KnownOption> knownOptions);

// The value of the last occurrence of the table's row `row`, or nullptr
// when absent: as usual, a later option overrides an earlier one.
const std::string* optionValue(const CommandLine& line, std::size_t row);

// The same for the option of a table indexed by its enum (OptionRow).
template <class Option>
requires std::is_enum_v<Option>
const std::string* optionValue(const CommandLine& line, Option option) {
    return optionValue(line, static_cast<std::size_t>(option));
}

// True when `line` holds that option at least once.
template <class Option>
requires std::is_enum_v<Option>
bool hasOption(const CommandLine& line, Option option) {
    return optionValue(line, option) != nullptr;
}

// The table as --help lists it: "  -q, --quiet" and its text from `column`
// on; flags too long for the column stand on a line of their own.
std::string optionHelp(std::span<const KnownOption> knownOptions, std::size_t column);

// True when `text` ends in `end` (lower case), in any case: ".png" for
// "Sheet.PNG".
bool endsWithIgnoringCase(std::string_view text, std::string_view end);

// A plain decimal number from `low` to `high` of at most as many digits as
// `high` has, no sign, no spaces; false for anything else.
bool parseWholeNumber(std::string_view text, std::int32_t low, std::int32_t high,
                      std::int32_t& value);

// The largest Unicode code point, the last character code an option takes.
inline constexpr std::int32_t kLastCharacterCode = 0x10FFFF;

// One character code as options take it: decimal ("32"), hexadecimal after
// 0x or 0X ("0x20") or after U+ ("U+0020"), from 0 to kLastCharacterCode;
// no sign, no spaces, at least one digit. False for anything else. Options
// that take a list or a range of codes read each code with this.
bool parseCharacterCode(std::string_view text, std::int32_t& code);

// --colours, the key a sheet is drawn in: five different colours, each
// #RRGGBB or #RRGGBBAA, transparency only for a sheet whose path `sheetPath`
// names a PNG. Empty when `key` was set, otherwise the usage error.
std::string parseColours(const std::string& text, const std::string& sheetPath, KeyColours& key);

}  // namespace cellpack
