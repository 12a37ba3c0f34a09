// SPDX-License-Identifier: MIT
// Checks that name the cause behind other warnings: a key that seems to
// stand elsewhere than where it is read, and a grid mark that seems
// missing. Each finds its cause by reading the sheet as it would be with
// the fault mended, and drops (or trims) the warnings that only follow
// from it; its own warning stands first. The thresholds are in
// sheet_checks.h with the others.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"
#include "sheet/sheet_model.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// MissingMark, for row 0 and then column 0: marks evenly spaced but for
// one gap of about twice the spacing, where the line the mark would start
// is drawn like the grid lines; or ink that runs on past the last mark by
// one spacing, as a cell row (column) would. Needs the model's boxes and
// the other checks' warnings, whose ink in no cell it trims.
void checkMissingMarks(const Bitmap& bitmap, const SheetModel& model,
                       std::vector<SheetWarning>& warnings);

// Whether checkMissingMarks reads pixels for this grid: a line of marks
// evenly spaced but for one gap (past the last mark it needs ink outside
// the cells, which checkCells finds first).
bool mayMissMark(const SheetGrid& grid);

// MisplacedKey: when the sheet reads badly (a degenerate grid, marks
// everywhere, no key, no cell columns or rows, or a grid that a packed file
// of `fieldLimit` cells and interiors cannot hold), tries the key a few pixels lower in the
// rightmost column and at the top of the rightmost column that holds
// anything but the canvas's background; the first reading that gives a
// grid without warnings replaces every warning of `model` with its own.
// A clean sheet is never read twice.
void checkKeyPlace(const Bitmap& bitmap, std::int32_t fieldLimit, SheetModel& model);

// Whether the sheet reads badly and its key seems to be elsewhere, as
// checkKeyPlace would find it: --nearest must not snap the pixels to the
// colours of a key read from the wrong place.
bool keySeemsElsewhere(const Bitmap& bitmap, std::int32_t fieldLimit);

// Whether the pixels of no key colour found while coding only follow from
// a cause already named: a misplaced key, whose codes were read from the
// wrong pixels, or a missing mark whose grid line crosses the merged cells
// and holds every one of them.
bool offKeyFollowsFromCause(const std::vector<SheetWarning>& warnings, const OffKeyInCells& offKey);

}  // namespace cellpack
