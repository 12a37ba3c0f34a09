// SPDX-License-Identifier: MIT
// The sheet pixels that the picture rings for each warning: one overload a
// kind of SheetWarning, so a new kind that is not given its rings (or none,
// said so) does not compile. The decoders' warnings are about the file's
// bytes and name no pixel.
#pragma once

#include <span>
#include <vector>

#include "sheet/layout.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// Every pixel the warnings name, in their order: each pixel of a pair of
// neighbouring marks, the pixels of no key colour, the near shades and the
// ink outside the cells.
std::vector<Place> ringedPlaces(std::span<const SheetWarning> warnings);

}  // namespace cellpack
