// SPDX-License-Identifier: MIT
// Packing a sheet read a band at a time (image/sheet_rows.h), without its
// whole grid of pixels in memory: the key column, row 0 and column 0 first,
// which give the key and the grid; then each cell row's band once, top to
// bottom, its cells trimmed and coded from the band as it stands, and the
// rows between the cell rows looked at for ink outside the cells.
//
// The sheets this pass packs are those that the checks find nothing to say
// about but their off-key pixels: for them its answer is the PackedSheet
// that packSheet gives for the same pixels, byte for byte. Any other sheet
// (a warning about its key, its marks or its cells, a cause that would be
// looked for in its pixels, a grid too large for the format) is left to the
// whole-sheet path, which reads what the checks need: the answer is then
// empty. So `progress` is told the steps of a packing that may yet be
// given up, and the caller holds back what it tells until the answer.
#pragma once

#include <functional>
#include <optional>

#include "base/result.h"
#include "encode/packed/pack_sheet.h"
#include "image/sheet_rows.h"
#include "sheet/sheet_progress.h"

namespace cellpack {

// Fails only where reading `rows` fails (a file cut short while it is read).
//
// Column 0 is read first, a few bytes for each row of the sheet, unless
// `forget` is given: column 0 is then read only down to its second row
// mark and guessed below from their spacing, and each band read confirms
// its rows. A guess that a band belies, or a pass given up, starts the
// pass again with column 0 read whole, after `forget` is called: what
// `progress` was told since the start is then to be dropped, as it is told
// again.
Result<std::optional<PackedSheet>> packSheetInBands(SheetRows& rows, SheetProgress& progress,
                                                    const std::function<void()>& forget = {});

}  // namespace cellpack
