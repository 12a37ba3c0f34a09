#include "packfile/pack_sheet.h"

#include <algorithm>

#include "encode/encode.h"
#include "packfile/packfile.h"

namespace cellpack {
namespace {

void printCellBox(Console& report, std::int32_t cellNumber, const CellBox& box) {
    report.put("Cell #").put(cellNumber).put(":").endLine();
    report.put("minx=").put(box.minx).endLine();
    report.put("miny=").put(box.miny).endLine();
    report.put("maxx=").put(box.maxx).endLine();
    report.put("maxy=").put(box.maxy).endLine();
}

constexpr std::int32_t kKeyLength = 5;

SheetWarning warningOf(SheetWarningKind kind) {
    SheetWarning warning;
    warning.kind = kind;
    return warning;
}

// The key entries the sheet holds: a sheet less than five pixels high reads
// the rest from outside the image, which the ShortKey warning covers.
void findKeyWarnings(const Bitmap& bitmap, const KeyColours& key,
                     std::vector<SheetWarning>& warnings) {
    const std::int32_t held = std::min(bitmap.height, kKeyLength);
    if (held < kKeyLength) {
        SheetWarning warning = warningOf(SheetWarningKind::ShortKey);
        warning.count = bitmap.height;
        warnings.push_back(warning);
    }
    const COLORREF colours[kKeyLength] = {key.separator, key.code3, key.code2, key.code1,
                                          key.code0};
    bool grouped[kKeyLength] = {};
    for (std::int32_t a = 0; a < held; ++a) {
        if (grouped[a]) continue;
        SheetWarning warning = warningOf(SheetWarningKind::EqualKeyColours);
        warning.colour = colours[a];
        for (std::int32_t b = a; b < held; ++b) {
            if (colours[b] != colours[a]) continue;
            grouped[b] = true;
            warning.keys.push_back(static_cast<KeyEntry>(b));
        }
        if (warning.keys.size() > 1) warnings.push_back(std::move(warning));
    }
}

void findGridWarnings(const SheetGrid& grid, std::vector<SheetWarning>& warnings) {
    // The key's top pixel is always the last column mark, so one mark
    // means the user marked no column at all.
    if (grid.columnSeparators.size() <= 1)
        warnings.push_back(warningOf(SheetWarningKind::NoCellColumns));
    if (grid.rowSeparators.size() <= 1) {
        SheetWarning warning = warningOf(SheetWarningKind::NoCellRows);
        warning.count = static_cast<std::int32_t>(grid.rowSeparators.size());
        if (warning.count == 1) warning.y = grid.rowSeparators[0];
        warnings.push_back(warning);
    }
}

// Adds one cell's foreign pixels to the sheet's tally, which keeps the
// first cell that holds any.
void tallyForeign(const ForeignPixels& inCell, std::int32_t cellNumber, SheetWarning& tally) {
    if (inCell.count == 0) return;
    if (tally.cells == 0) {
        tally.cell = cellNumber;
        tally.x = inCell.x;
        tally.y = inCell.y;
        tally.colour = inCell.colour;
    }
    ++tally.cells;
    tally.count += inCell.count;
}

}  // namespace

SheetWarning encodeCells(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                         std::span<std::uint8_t> buffer, std::int32_t& writePosition,
                         Console& report) {
    SheetWarning foreign = warningOf(SheetWarningKind::ForeignColours);
    ForeignPixels inCell;
    for (std::int32_t i = 0; i < grid.rows; ++i) {
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            const std::int32_t cellNumber = i * grid.columns + j;
            const CellBox box = trimCell(bitmap, grid, key, i, j);
            printCellBox(report, cellNumber, box);
            writeCellBox(buffer, writePosition, box);
            packCellRows(bitmap, grid, key, i, j, box, buffer, writePosition, report, inCell);
            tallyForeign(inCell, cellNumber, foreign);
        }
    }
    return foreign;
}

PackedSheet packSheet(const Bitmap& bitmap, Console& report) {
    PackedSheet sheet;
    sheet.key = readKeyColours(bitmap);
    sheet.grid = buildSheetGrid(bitmap, sheet.key.separator, report);
    findKeyWarnings(bitmap, sheet.key, sheet.warnings);
    findGridWarnings(sheet.grid, sheet.warnings);
    sheet.refusal = checkFormatLimits(sheet.grid);
    if (!sheet.packed()) return sheet;

    sheet.size = computeFileSize(bitmap, sheet.grid, sheet.key);
    sheet.storage =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(sheet.size));
    const std::span<std::uint8_t> buffer(sheet.storage.get(), static_cast<std::size_t>(sheet.size));
    writeFileHeader(buffer, sheet.filled, sheet.grid);
    SheetWarning foreign = encodeCells(bitmap, sheet.grid, sheet.key, buffer, sheet.filled, report);
    if (foreign.count > 0) sheet.warnings.push_back(std::move(foreign));
    return sheet;
}

}  // namespace cellpack
