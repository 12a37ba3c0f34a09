// cellpack's command line: its options and its two paths.
#pragma once

#include <span>
#include <string>
#include <utility>

namespace cellpack {

enum class OutputFormat {
    Binary,   // the packed cell file itself
    CSource,  // the same bytes as a C array, with an optional header
};

// What one packing run is asked to do.
struct PackOptions {
    std::string sheetPath;   // "-" for standard input
    std::string outputPath;  // "-" for standard output
    bool quiet = false;      // no report on standard output
    bool strict = false;     // every warning is a failure
    OutputFormat format = OutputFormat::Binary;
    std::string name;        // --name: the C identifier; empty when not given
    std::string headerPath;  // --header: the C header to write; empty when not given
};

// A plain run: pack `sheetPath` into `outputPath` with every option at
// its default.
inline PackOptions packPaths(std::string sheetPath, std::string outputPath) {
    PackOptions options;
    options.sheetPath = std::move(sheetPath);
    options.outputPath = std::move(outputPath);
    return options;
}

enum class PackCommand { Pack, Help, Version, Usage };

struct ParsedPackCommand {
    PackCommand command = PackCommand::Usage;
    PackOptions options;     // filled for PackCommand::Pack
    std::string usageError;  // what is wrong, for PackCommand::Usage
};

// Parses argv[1] on. --help wins over everything else, then --version;
// otherwise exactly two paths are needed.
ParsedPackCommand parsePackCommand(std::span<const char* const> args);

inline constexpr const char* kPackUsage = "usage: cellpack [OPTIONS] SHEET OUT";

// The text of --help, without its last newline.
extern const char* const kPackHelpText;

}  // namespace cellpack
