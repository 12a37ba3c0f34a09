// SPDX-License-Identifier: MIT
#include "encode/packed/pack_sheet.h"

#include <utility>

#include "encode/packed/off_key.h"
#include "encode/packed/pack_rows.h"
#include "encode/packed/packfile.h"
#include "sheet/cause_checks.h"
#include "sheet/sheet_causes.h"
#include "sheet/sheet_checks.h"

namespace cellpack {

// Adds one cell's off-key pixels to the sheet's tally, which keeps the
// first cell that holds any.
void tallyOffKey(const OffKeyPixels& inCell, const SheetGrid& grid, std::int32_t cellNumber,
                 OffKeyInCells& tally) {
    if (inCell.count == 0) return;
    if (tally.cells == 0) {
        const CellInterior interior = cellInterior(grid, cellNumber);
        tally.firstCell = cellNumber;
        tally.inCell = {inCell.x, inCell.y};
        tally.onSheet = {interior.left + inCell.x, interior.top + inCell.y};
        tally.firstColour = inCell.colour;
    }
    ++tally.cells;
    tally.count += inCell.count;
}

void finishOffKey(OffKeyTally& sheetTally, const KeyColours& key, OffKeyInCells& offKey) {
    // The most common colours, each with the key colour it is closest to.
    for (const ColourCount& common : sheetTally.mostCommon(kColoursNamed)) {
        ColourTally named = nearestKeyColour(common.colour, key);
        named.count = common.count;
        offKey.colours.push_back(named);
    }
    offKey.distinctColours = sheetTally.distinct();
    offKey.places = std::move(sheetTally.places());
}

OffKeyInCells encodeCells(const Bitmap& bitmap, const SheetModel& model, PackedWriter& out,
                          SheetProgress& progress) {
    const SheetGrid& grid = model.grid;
    OffKeyInCells offKey;
    OffKeyPixels inCell;
    OffKeyTally sheetTally;
    for (std::int32_t i = 0; i < grid.rows; ++i) {
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            const std::int32_t cellNumber = i * grid.columns + j;
            const CellBox& box = model.boxes[static_cast<std::size_t>(cellNumber)];
            progress.cellStarted(cellNumber, box);
            writeCellBox(out, box);
            const CellJob job{box, cellPixels(bitmap, grid, i, j), model.key, out};
            packCellRows(job, progress, inCell, &sheetTally);
            tallyOffKey(inCell, grid, cellNumber, offKey);
        }
    }
    finishOffKey(sheetTally, model.key, offKey);
    return offKey;
}

PackedSheet packSheet(const Bitmap& bitmap, SheetProgress& progress) {
    PackedSheet sheet;
    sheet.model = readSheetModel(bitmap, progress);
    // A sheet that reads badly may have its key elsewhere.
    checkKeyPlace(bitmap, kFieldLimit, sheet.model);
    sheet.warnings = sheet.model.warnings;
    sheet.refusal = checkFormatLimits(sheet.model.grid).error();
    if (!sheet.packed()) return sheet;

    sheet.size = computeFileSize(sheet.model);
    // Left uninitialised, as every byte is written once: new[] without
    // braces does that on every standard library (some lack
    // make_unique_for_overwrite, which says the same).
    sheet.storage.resize(static_cast<std::size_t>(sheet.size));
    const std::span<std::uint8_t> buffer(sheet.storage.data(),
                                         static_cast<std::size_t>(sheet.size));
    PackedWriter out(buffer);
    writeFileHeader(out, sheet.model.grid);
    OffKeyInCells offKey = encodeCells(bitmap, sheet.model, out, progress);
    sheet.filled = out.position();
    if (offKey.count > 0 && !offKeyFollowsFromCause(sheet.warnings, offKey))
        addOffKeyWarning(std::move(offKey), sheet.warnings);
    return sheet;
}

PackedSheet packSheet(Bitmap& bitmap, SheetProgress& progress, const SheetReading& reading) {
    // Snapped to the colours of a key read from the wrong place, the marks
    // would be lost with the warning that says where the key is.
    if (!reading.nearest || keySeemsElsewhere(bitmap, kFieldLimit))
        return packSheet(std::as_const(bitmap), progress);
    SnappedToKey snapped = snapToNearestKey(bitmap);
    PackedSheet sheet = packSheet(std::as_const(bitmap), progress);
    // Snapping comes before everything the sheet is read for.
    if (snapped.count > 0) sheet.warnings.insert(sheet.warnings.begin(), std::move(snapped));
    return sheet;
}

}  // namespace cellpack
