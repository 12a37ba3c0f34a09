// SPDX-License-Identifier: MIT
// The words of every warning: one line each on standard error, "cellpack:
// warning: ...", naming the sheet and what to look at.
#pragma once

#include <string>

#include "base/stream_path.h"
#include "base/warning.h"
#include "image/bitmap.h"
#include "report/console.h"

namespace cellpack {

// "#RRGGBB" for an opaque colour, "#RRGGBBAA" for one with transparency.
std::string colourText(COLORREF colour);

void printWarning(Console& errors, const StreamPath& sheet, const Warning& warning);

}  // namespace cellpack
