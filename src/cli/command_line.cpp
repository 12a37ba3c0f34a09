// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/hex.h"
#include "report/usage_messages.h"

namespace cellpack {
namespace {

// Sorts a tool's arguments into options and operands according to its table of KnownOption, and
// lays out the help text from the same table. parseCommandLine drives a Walk over the arguments
// and hands each option to parseLong or parseShortGroup, which append to the walk's line or set
// its error. Options are stored under their long name whichever form was typed, so hasOption and
// optionValue look them up by that name alone. Two independent text helpers, for endings and whole
// numbers, close the file.
const KnownOption* findLong(std::span<const KnownOption> knownOptions, std::string_view name) {
    for (const KnownOption& known : knownOptions) {
        if (known.longName == name) return &known;
    }
    return nullptr;
}

const KnownOption* findShort(std::span<const KnownOption> knownOptions, char name) {
    for (const KnownOption& known : knownOptions) {
        // A short name of 0 marks an option that has only a long form, so it must not match.
        if (known.shortName != 0 && known.shortName == name) return &known;
    }
    return nullptr;
}

std::size_t rowOf(std::span<const KnownOption> knownOptions, const KnownOption& known) {
    return static_cast<std::size_t>(&known - knownOptions.data());
}

// The walk over the arguments; `next` is the index of the argument after
// the one being parsed, advanced when an option takes that argument as its
// value.
struct Walk {
    std::span<const char* const> args;
    std::size_t next = 0;
    CommandLine line;
    std::string error;  // the first usage error; the walk stops there

    // Takes the argument whatever it looks like, even "--" or one that starts with '-'. Advancing
    // `next` keeps parseCommandLine from parsing it again.
    bool takeNextAsValue(std::string& value) {
        if (next >= args.size()) return false;
        value = args[next++];
        return true;
    }
};

// The number of one-character edits that turn `a` into `b`: an insertion,
// a deletion, a replacement, or two neighbours swapped ("stirct" is one
// swap from "strict"), none of them overlapping.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // edits[i][j]: the edits from a's first i characters to b's first j.
    const std::size_t width = b.size() + 1;
    std::vector<std::size_t> edits((a.size() + 1) * width);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
        return edits[i * width + j];
    };
    for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
    for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1);
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, replace});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

// A mistyped long option is at most this many edits from the one meant.
constexpr std::size_t kMostEditsOfASlip = 2;

// The long option `name` was most likely meant as: the one option fewest
// edits away, at most kMostEditsOfASlip; nullptr when none is that near or
// two are equally near, as a guess between them would mislead.
const KnownOption* closestLong(std::span<const KnownOption> knownOptions, std::string_view name) {
    const KnownOption* closest = nullptr;
    std::size_t fewest = kMostEditsOfASlip + 1;
    bool tied = false;
    for (const KnownOption& known : knownOptions) {
        // Each edit changes the length by one at most: a name much longer
        // or shorter is not measured, however long the argument.
        const std::size_t longer = std::max(name.size(), known.longName.size());
        const std::size_t shorter = std::min(name.size(), known.longName.size());
        if (longer - shorter > kMostEditsOfASlip) continue;
        const std::size_t edits = editDistance(name, known.longName);
        if (edits < fewest) {
            closest = &known;
            fewest = edits;
            tied = false;
        } else if (edits == fewest) {
            tied = true;
        }
    }
    return tied ? nullptr : closest;
}

std::string unknownLong(std::span<const KnownOption> knownOptions, std::string_view name) {
    const KnownOption* meant = closestLong(knownOptions, name);
    return unknownLongOption(name, meant == nullptr ? std::string_view{} : meant->longName);
}

void parseLong(Walk& walk, std::span<const KnownOption> knownOptions, std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const KnownOption* known = findLong(knownOptions, name);
    if (known == nullptr) {
        walk.error = unknownLong(knownOptions, name);
        return;
    }
    ParsedOption option{rowOf(knownOptions, *known), known->longName, {}};
    if (equals != std::string_view::npos) {
        if (!known->takesValue) {
            walk.error = longOptionTakesNoValue(name);
            return;
        }
        option.value = std::string(text.substr(equals + 1));
    } else if (known->takesValue && !walk.takeNextAsValue(option.value)) {
        walk.error = longOptionNeedsValue(name);
        return;
    }
    walk.line.options.push_back(std::move(option));
}

void parseShortGroup(Walk& walk, std::span<const KnownOption> knownOptions,
                     std::string_view group) {
    for (std::size_t at = 0; at < group.size(); ++at) {
        const KnownOption* known = findShort(knownOptions, group[at]);
        if (known == nullptr) {
            walk.error = unknownShortOption(group[at]);
            return;
        }
        ParsedOption option{rowOf(knownOptions, *known), known->longName, {}};
        if (known->takesValue) {
            const std::string_view rest = group.substr(at + 1);
            if (!rest.empty()) {
                option.value = std::string(rest);
            } else if (!walk.takeNextAsValue(option.value)) {
                walk.error = shortOptionNeedsValue(group[at]);
                return;
            }
            walk.line.options.push_back(std::move(option));
            return;  // the value used up the rest of the group
        }
        walk.line.options.push_back(std::move(option));
    }
}

}  // namespace

Result<CommandLine> parseCommandLine(std::span<const char* const> args,
                                     std::span<const KnownOption> knownOptions) {
    Walk walk{args, 0, {}, {}};
    bool optionsEnded = false;
    // Stops at the first error, so the message concerns the earliest mistake.
    while (walk.next < args.size() && walk.error.empty()) {
        const std::string_view arg = args[walk.next++];
        // A lone "-" is shorter than 2 characters and so counts as an operand, as does each
        // argument after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            walk.line.operands.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            parseLong(walk, knownOptions, arg.substr(2));
        } else {
            parseShortGroup(walk, knownOptions, arg.substr(1));
        }
    }
    if (!walk.error.empty()) return fail(std::move(walk.error));
    return std::move(walk.line);
}

const std::string* optionValue(const CommandLine& line, std::size_t row) {
    const std::string* found = nullptr;
    for (const ParsedOption& option : line.options) {
        if (option.row == row) found = &option.value;
    }
    return found;
}

namespace {

std::string flagsOf(const KnownOption& option) {
    std::string flags = "  ";
    // Four spaces stand in for "-x, ", so that the long names line up.
    flags += option.shortName != 0 ? std::string("-") + option.shortName + ", " : "    ";
    flags += "--";
    flags += option.longName;
    if (!option.valueName.empty()) {
        flags += '=';
        flags += option.valueName;
    }
    return flags;
}

}  // namespace

std::string optionHelp(std::span<const KnownOption> knownOptions, std::size_t column) {
    std::string text;
    for (const KnownOption& option : knownOptions) {
        std::string line = flagsOf(option);
        // Flags need two spaces before the help column, otherwise they get a line of their own.
        // With column 20, flags of 18 characters still share the line and 19 do not.
        if (line.size() + 2 > column) {
            text += line + "\n";
            line.clear();
        }
        std::string_view help = option.help;
        for (;;) {
            const std::size_t end = help.find('\n');
            // Pads the flags on the first pass and indents an empty line on later ones; the check
            // above ensures that it cuts nothing off.
            line.resize(column, ' ');
            line += help.substr(0, end);
            text += line + "\n";
            line.clear();
            if (end == std::string_view::npos) break;
            help.remove_prefix(end + 1);
        }
    }
    return text;
}

// Only `text` is lowered, so `end` must be given in lower case. An empty `end` matches any text.
bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t k = 0; k < end.size(); ++k) {
        const char c = text[text.size() - end.size() + k];
        if (std::tolower(static_cast<unsigned char>(c)) != end[k]) return false;
    }
    return true;
}

// Accepts plain digits only, with no sign or spaces, and leaves `value` untouched on failure.
bool parseWholeNumber(std::string_view text, std::int32_t low, std::int32_t high,
                      std::int32_t& value) {
    // No more digits than `high` has, leading zeros included.
    std::size_t digits = 1;
    // With `high` 65535 this gives 5, so "00042" is accepted and "000042" refused.
    for (std::int32_t rest = high; rest >= 10; rest /= 10) ++digits;
    if (text.empty() || text.size() > digits) return false;
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
        // Checked after each digit, so `number` stays far within 64 bits.
        if (number > high) return false;
    }
    if (number < low) return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

namespace {

// The value of one digit in `base` (10 or 16), or -1.
int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parseCharacterCode(std::string_view text, std::int32_t& code) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with("U+")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    std::int32_t number = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) return false;
        // At most kLastCharacterCode before each digit, so never overflows,
        // however many leading zeros.
        number = number * base + digit;
        if (number > kLastCharacterCode) return false;
    }
    code = number;
    return true;
}

namespace {

// One colour of --colours: #RRGGBB, or #RRGGBBAA with its alpha.
bool parseColour(std::string_view text, Colour& colour, bool& transparent) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    std::uint32_t channels[4] = {0, 0, 0, 0xFF};
    for (std::size_t k = 1; k < text.size(); ++k) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
        const char* digit = std::strchr(kHexDigits, c);
        if (c == '\0' || digit == nullptr) return false;
        const std::size_t channel = (k - 1) / 2;
        if ((k - 1) % 2 == 0) channels[channel] = 0;
        channels[channel] = channels[channel] * 16 + static_cast<std::uint32_t>(digit - kHexDigits);
    }
    colour = colourOf(channels[0], channels[1], channels[2], channels[3]);
    transparent = channels[3] != 0xFF;
    return true;
}

}  // namespace

// --colours: five different colours, with transparency only for a PNG.
std::string parseColours(const std::string& text, const std::string& sheetPath, KeyColours& key) {
    Colour colours[5] = {};
    std::size_t from = 0;
    for (std::size_t k = 0; k < 5; ++k) {
        const std::size_t comma = text.find(',', from);
        const bool last = k == 4;
        if (last != (comma == std::string::npos)) return coloursNotFive(text);
        const std::string_view one =
            std::string_view(text).substr(from, last ? std::string::npos : comma - from);
        bool transparent = false;
        if (!parseColour(one, colours[k], transparent)) return notAColour(one);
        if (transparent && !endsWithIgnoringCase(sheetPath, ".png"))
            return transparentNeedsPng(one);
        for (std::size_t before = 0; before < k; ++before) {
            if (colours[before] == colours[k]) return coloursRepeat(one);
        }
        from = comma + 1;
    }
    key = KeyColours{colours[0], colours[1], colours[2], colours[3], colours[4]};
    return {};
}

}  // namespace cellpack
