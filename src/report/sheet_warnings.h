// SPDX-License-Identifier: MIT
// The words of every warning: one line each on standard error, "cellpack:
// warning: ...", naming the sheet and what to look at.
#pragma once

#include <string>
#include <string_view>

#include "base/stream_path.h"
#include "base/variants.h"
#include "image/bitmap.h"
#include "image/decoder_warnings.h"
#include "report/console.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// Every warning that a run of cellpack can give, the decoders' and the
// sheet's, in the order the manual lists them.
using Warning = JoinedVariant<DecoderWarning, SheetWarning>;

// "#RRGGBB" for an opaque colour, "#RRGGBBAA" for one with transparency.
std::string colourText(Colour colour);

// The warning's words, what its line says after "cellpack: warning: ".
std::string warningWords(const StreamPath& sheet, const DecoderWarning& warning);
std::string warningWords(const StreamPath& sheet, const SheetWarning& warning);

// The name of the warning's kind on the command line (--allow=KIND), as
// its manual entry gives it (report/manual_entries.h).
std::string_view warningKind(const DecoderWarning& warning);
std::string_view warningKind(const SheetWarning& warning);

// The warning's whole line, "cellpack: warning: ...".
void printWarning(Console& errors, const StreamPath& sheet, const DecoderWarning& warning);
void printWarning(Console& errors, const StreamPath& sheet, const SheetWarning& warning);

}  // namespace cellpack
