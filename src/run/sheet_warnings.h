// The words for what packSheet and the decoder found odd about a sheet: one
// line each on standard error, "cellpack: warning: ...", naming the sheet
// and what to look at.
#pragma once

#include <string>

#include "console/console.h"
#include "image/bitmap.h"
#include "packfile/pack_sheet.h"

namespace cellpack {

// "#RRGGBB" for an opaque colour, "#RRGGBBAA" for one with transparency.
std::string colourText(COLORREF colour);

// The sheet as messages name it: 'path' in quotes, or (standard input) for
// "-", so that it cannot be taken for a file named "-".
void putSheetName(Console& errors, const std::string& sheetPath);

void printSheetWarning(Console& errors, const std::string& sheetPath, const SheetWarning& warning);

// A BMP whose alpha channel was ignored although it holds both transparent
// and opaque pixels.
void printIgnoredAlphaWarning(Console& errors, const std::string& sheetPath);

}  // namespace cellpack
