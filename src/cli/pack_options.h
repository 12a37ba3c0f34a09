// SPDX-License-Identifier: MIT
// cellpack's command line: its options and its two paths.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace cellpack {

enum class OutputFormat {
    Binary,   // the packed cell file itself
    CSource,  // the same bytes as a C array, with an optional header
};

// What one packing run is asked to do.
struct PackOptions {
    std::string sheetPath;   // "-" for standard input
    std::string outputPath;  // "-" for standard output
    // OUT was given. It is its own flag, not an empty outputPath, since an
    // empty OUT ('') is a path that cannot be written, not a missing one.
    bool hasOutput = false;
    bool quiet = false;   // no report on standard output
    bool strict = false;  // every warning is a failure
    OutputFormat format = OutputFormat::Binary;
    std::string name;        // --name: the C identifier; empty when not given
    std::string headerPath;  // --header: the C header to write; empty when not given
    // --annotate: the picture of the sheet as read; empty when not given.
    // With it OUT may be left out (hasOutput false): the run only checks
    // the sheet and draws the picture.
    std::string annotatePath;
    std::int32_t scale = 0;       // --scale: 1 to 32, or 0 for the default
    std::string namesPath;        // --names: the file of cell names; empty when not given
    std::int32_t firstCode = -1;  // --first-code: cell 0's character; -1 when not given
    // --metrics: the text metrics file; empty when not given. A drawn
    // sheet's run reads it; a font's run writes it.
    std::string metricsPath;
    // --nearest: every pixel but the key's is made its nearest key colour
    // before the grid is read.
    bool nearest = false;
    // --allow: the warning kinds left out of the run, by their names
    // (warningKinds, report/manual_entries.h); every --allow given counts.
    std::vector<std::string> allowed;
};

// A plain run: pack `sheetPath` into `outputPath` with every option at
// its default.
inline PackOptions packPaths(std::string sheetPath, std::string outputPath) {
    PackOptions options;
    options.sheetPath = std::move(sheetPath);
    options.outputPath = std::move(outputPath);
    options.hasOutput = true;
    return options;
}

enum class PackCommand { Pack, Help, Version, Usage };

struct ParsedPackCommand {
    PackCommand command = PackCommand::Usage;
    PackOptions options;     // filled for PackCommand::Pack
    std::string usageError;  // what is wrong, for PackCommand::Usage
};

// Parses argv[1] on. --help wins over everything else, then --version;
// otherwise exactly two paths are needed, or with --annotate one or two.
ParsedPackCommand parsePackCommand(std::span<const char* const> args);

inline constexpr const char* kPackUsage = "usage: cellpack [OPTIONS] SHEET OUT";

// The text of --help, without its last newline.
std::string packHelpText();

}  // namespace cellpack
