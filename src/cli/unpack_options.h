// SPDX-License-Identifier: MIT
// cellunpack's command line, parsed with the parser cellpack uses, so the
// two tools follow the same conventions: options anywhere, "--" ends them,
// "-" is standard input (PACKED) or standard output (SHEET).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sheet/layout.h"

namespace cellpack {

struct UnpackOptions {
    std::string packedPath;  // "-" for standard input; unused with --blank
    // PACKED given alone: the run prints the listing and writes no sheet.
    bool hasSheet = true;
    std::string sheetPath;    // "-" for standard output
    std::string columnsText;  // COLUMNS as given; empty when absent
    bool hasColumns = false;
    bool quiet = false;  // no cell listing
    // --colours: the key the sheet is drawn in; the default key otherwise.
    KeyColours key;
    // --blank: an empty sheet of `count` cells of width x height interiors.
    bool blank = false;
    std::int32_t count = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The largest COUNT, WIDTH and HEIGHT of --blank: every field of a packed
// cell file is one byte (and each is at least 1, as a cell count or a cell
// interior of 0 would give no sheet to draw on).
inline constexpr std::int32_t kBlankLimit = 255;

enum class UnpackCommand { Unpack, Help, Version, Usage };

struct ParsedUnpackCommand {
    UnpackCommand command = UnpackCommand::Usage;
    UnpackOptions options;   // filled for UnpackCommand::Unpack
    std::string usageError;  // what is wrong, for UnpackCommand::Usage
};

// Parses argv[1] on. --help wins over everything else, then --version.
// COLUMNS is checked later, against the file's cell count.
ParsedUnpackCommand parseUnpackCommand(std::span<const char* const> args);

inline constexpr const char* kUnpackUsage =
    "usage: cellunpack [OPTIONS] PACKED [SHEET [COLUMNS]]\n"
    "       cellunpack [OPTIONS] --blank COUNT WIDTH HEIGHT SHEET [COLUMNS]";

// The text of --help, without its last newline.
std::string unpackHelpText();

}  // namespace cellpack
