/*
 * Turns an argument list into options, operands or one usage error. A single cursor moves through
 * the arguments; each is sorted into operand, long option or short group, and an option that needs
 * a value may move the cursor one further. The first error ends the walk, leaving whatever was
 * gathered before it in the result. Parsed options keep views of the long names in the caller's
 * table, so the text behind those names must outlive the result.
 */
#include "run/command_line.h"

namespace cellpack {
namespace {

const KnownOption* findLong(std::span<const KnownOption> knownOptions, std::string_view name) {
    for (const KnownOption& known : knownOptions) {
        if (known.longName == name) return &known;
    }
    return nullptr;
}

// The test for 0 keeps entries without a short form from being matched.
const KnownOption* findShort(std::span<const KnownOption> knownOptions, char name) {
    for (const KnownOption& known : knownOptions) {
        if (known.shortName != 0 && known.shortName == name) return &known;
    }
    return nullptr;
}

// The walk over the arguments; `next` is the index of the argument after
// the one being parsed, advanced when an option takes that argument as its
// value.
struct Walk {
    std::span<const char* const> args;
    std::size_t next = 0;
    CommandLine line;

    // The argument is taken whatever it looks like, so "--name --quiet" makes "--quiet" the value.
    // On failure the cursor stays put.
    bool takeNextAsValue(std::string& value) {
        if (next >= args.size()) return false;
        value = args[next++];
        return true;
    }
};

void parseLong(Walk& walk, std::span<const KnownOption> knownOptions, std::string_view text) {
    // Only the first '=' splits, so "name=a=b" has the value "a=b". Without one, substr(0, npos)
    // is the whole text. "name=" gives an empty value and leaves the next argument alone.
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const KnownOption* known = findLong(knownOptions, name);
    if (known == nullptr) {
        walk.line.error = "unknown option '--" + std::string(name) + "'";
        return;
    }
    ParsedOption option{known->longName, {}};
    if (equals != std::string_view::npos) {
        if (!known->takesValue) {
            walk.line.error = "option '--" + std::string(name) + "' takes no value";
            return;
        }
        option.value = std::string(text.substr(equals + 1));
    } else if (known->takesValue && !walk.takeNextAsValue(option.value)) {
        walk.line.error = "option '--" + std::string(name) + "' needs a value";
        return;
    }
    walk.line.options.push_back(std::move(option));
}

void parseShortGroup(Walk& walk, std::span<const KnownOption> knownOptions,
                     std::string_view group) {
    for (std::size_t at = 0; at < group.size(); ++at) {
        const KnownOption* known = findShort(knownOptions, group[at]);
        if (known == nullptr) {
            walk.line.error = std::string("unknown option '-") + group[at] + "'";
            return;
        }
        ParsedOption option{known->longName, {}};
        if (known->takesValue) {
            // In "-qfc" the f takes "c"; in "-qf" it takes the next argument. An '=' is not
            // special here: "-f=c" has the value "=c".
            const std::string_view rest = group.substr(at + 1);
            if (!rest.empty()) {
                option.value = std::string(rest);
            } else if (!walk.takeNextAsValue(option.value)) {
                walk.line.error = std::string("option '-") + group[at] + "' needs a value";
                return;
            }
            walk.line.options.push_back(std::move(option));
            return;  // the value used up the rest of the group
        }
        walk.line.options.push_back(std::move(option));
    }
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args,
                             std::span<const KnownOption> knownOptions) {
    Walk walk{args, 0, {}};
    bool optionsEnded = false;
    while (walk.next < args.size() && walk.line.ok()) {
        const std::string_view arg = args[walk.next++];
        // The size test makes "" and "-" operands and also guards arg[1] below. "--" must be
        // caught before parseLong, which would reject it as an option with an empty name.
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
    return std::move(walk.line);
}

// An option without a value still yields a pointer to its empty string, so presence is told by
// null, not by emptiness.
bool hasOption(const CommandLine& line, std::string_view longName) {
    return optionValue(line, longName) != nullptr;
}

const std::string* optionValue(const CommandLine& line, std::string_view longName) {
    const std::string* found = nullptr;
    for (const ParsedOption& option : line.options) {
        if (option.longName == longName) found = &option.value;
    }
    return found;
}

}  // namespace cellpack
