// SPDX-License-Identifier: MIT
// Checks that name why a sheet reads badly, where the other checks name
// what follows from it: a sheet scaled up with nearest neighbour, a sheet
// saved through JPEG or smoothed, a key in the wrong order. Each cause goes
// first and drops the warnings that only follow from it. The first two try
// another reading of the sheet, and do so only when its key or its marks
// already gave a warning, so that a clean sheet costs nothing more; the
// third reads the boxes first, and pixels only when every drawn cell fills
// its whole interior. The thresholds are in sheet_checks.h.
#pragma once

#include <vector>

#include "image/bitmap.h"
#include "sheet/sheet_model.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// ScaledSheet, standing in for every other warning; else LossySheet for a
// line without a mark, standing in for the warnings about the marks; else
// KeyOutOfOrder. Each goes first. Runs after checkCells.
void checkCauses(const Bitmap& bitmap, const SheetModel& model,
                 std::vector<SheetWarning>& warnings);

// Whether checkCauses may find a KeyOutOfOrder from the boxes alone: every
// drawn cell fills its interior. The other two causes need a warning first.
bool mayBeKeyOutOfOrder(const SheetModel& model);

// Adds the off-key pixels that the encoding pass found (a count above 0):
// nothing when a cause already stands for them; a LossySheet first when
// they are of kManyLossyColours colours or more, standing in for them and
// for the near shades and the ink outside the cells that a lossy save
// leaves as well; else the OffKeyInCells warning itself, last.
void addOffKeyWarning(OffKeyInCells offKey, std::vector<SheetWarning>& warnings);

}  // namespace cellpack
