// SPDX-License-Identifier: MIT
// cellpack's command line: its options and its two paths.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sheet/layout.h"

namespace cellpack {

// The codes of a font that --codes takes by default: printable ASCII.
inline constexpr std::int32_t kDefaultFirstFontCode = 32;
inline constexpr std::int32_t kDefaultLastFontCode = 126;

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

    // For a font as SHEET (src/font): --size in pixels (0 when not given),
    // --codes (the cells' characters, in cell order), --levels (4 or 2),
    // --face, and --sheet-out, the generated sheet, drawn in `key`
    // (--colours, the default key without it).
    std::int32_t fontSize = 0;
    std::vector<std::int32_t> codes;
    std::int32_t levels = 4;
    std::int32_t face = 0;
    std::string sheetOutPath;
    KeyColours key;
    // Which of the font's options were given, for the refusal of them
    // beside a drawn sheet: "--size", or empty.
    std::string fontOptionGiven;
    // No option sets this: the tests set it to compare the band pass with
    // the whole-sheet path, which every sheet then takes.
    bool wholeSheet = false;
};

// Every code of --codes, in its order: comma-separated codes and ranges
// A-B (A not above B), each code as parseCharacterCode reads it, no code
// twice. Empty when the list is one, otherwise the usage error.
std::string parseCodeList(std::string_view text, std::vector<std::int32_t>& codes);

// The most codes --codes may give: one cell each, and a packed file holds
// at most 255 cells.
inline constexpr std::int32_t kMaxFontCodes = 255;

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
