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

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cellpack {

struct KnownOption {
    char shortName = 0;         // 0 when the option has no short form
    std::string_view longName;  // without the leading "--"
    bool takesValue = false;
};

struct ParsedOption {
    std::string_view longName;  // the known option's long name, whichever form was used
    std::string value;          // empty for an option without a value
};

struct CommandLine {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;  // the paths and other plain arguments
    std::string error;                  // a usage error, in words; empty when parsed
    bool ok() const { return error.empty(); }
};

// Parses `args` (argv[1] on) against `knownOptions`. An unknown option, a
// missing value, or a value given to an option that takes none is a usage
// error.
CommandLine parseCommandLine(std::span<const char* const> args,
                             std::span<const KnownOption> knownOptions);

// True when `line` holds the option named `longName` at least once.
bool hasOption(const CommandLine& line, std::string_view longName);

// The value of the last occurrence of `longName`, or nullptr when absent:
// as usual, a later option overrides an earlier one.
const std::string* optionValue(const CommandLine& line, std::string_view longName);

}  // namespace cellpack
