// SPDX-License-Identifier: MIT
// The packed cell file as C source: an array definition in OUT.c and, when
// asked for, a header declaring it with its sizes as macros, so firmware
// links the data without a separate embedding step.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/text_metrics.h"

namespace cellpack {

// What the generated files say about where the bytes came from.
struct CSourceFacts {
    std::string version;     // cellpack's version
    std::string sheetName;   // the sheet's path as given on the command line
    std::string ident;       // the C name of the array
    std::string headerName;  // the header's base name, empty when there is none
    // --names: a name for each cell, in cell order, each a macro with the
    // cell's number in the header; empty when not given.
    std::vector<std::string> cellNames = {};
    // --first-code: the character code of cell 0, a macro in the header;
    // -1 when not given.
    std::int32_t firstCode = -1;
    // What a device needs to draw text with the cells (a font's, or
    // --metrics for a drawn sheet): macros in the header and the tables of
    // codes and advances beside the array; nothing without them. At least
    // one code.
    std::optional<TextMetrics> metrics = std::nullopt;
    // Whether the sheet was rendered from a font: the comment then names
    // the font, whose license its glyphs stay under.
    bool fromFont = false;
};

// Fails, saying why, when a name cannot be the array's name: it must be a
// C identifier, must not start with `_` (reserved at file scope) and must
// not be a C or C++ keyword or a name the included standard headers define.
Status checkCIdentifier(const std::string& name);

// The array's name when --name is not given: OUT's file name without its
// extension (SHEET's when OUT is "-", "cells" when both are), turned into a
// valid name: characters a C identifier cannot hold become `_`, a leading
// digit or `_` gets the prefix "cells" or "cells_", a keyword a trailing `_`.
std::string defaultCIdentifier(const std::string& outputPath, const std::string& sheetPath);

// The base name of a path, as a #include names a header beside the source.
std::string baseNameOf(const std::string& path);

// The text of OUT.c for the finished packed file `bytes` (header included).
std::string cSourceText(const CSourceFacts& facts, std::span<const std::uint8_t> bytes);

// The text of the header that declares the array of cSourceText.
std::string cHeaderText(const CSourceFacts& facts, std::span<const std::uint8_t> bytes);

}  // namespace cellpack
