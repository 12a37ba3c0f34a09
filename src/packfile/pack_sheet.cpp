/*
 * Packs a bitmap into one buffer: it reads the key colours, builds the grid, checks the format's
 * limits, computes the file size, then writes the header and the cells. Later stages use the
 * results of earlier ones, and sheet.filled carries the write position from the header into the
 * cells.
 */
#include "packfile/pack_sheet.h"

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

void findGridWarnings(const SheetGrid& grid, std::vector<SheetWarning>& warnings) {
    if (grid.rowSeparators.empty()) warnings.push_back({SheetWarningKind::NoCellRows});
}

}  // namespace

void encodeCells(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                 std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& report) {
    for (std::int32_t i = 0; i < grid.rows; ++i) {
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            const CellBox box = trimCell(bitmap, grid, key, i, j);
            // Cells are numbered row by row from 0: row 2, column 3 of a 10-column grid is cell
            // 23.
            printCellBox(report, i * grid.columns + j, box);
            // The box goes in before the cell's rows; both calls share writePosition, so swapping
            // them would change the file's layout.
            writeCellBox(buffer, writePosition, box);
            packCellRows(bitmap, grid, key, i, j, box, buffer, writePosition, report);
        }
    }
}

PackedSheet packSheet(const Bitmap& bitmap, Console& report) {
    PackedSheet sheet;
    sheet.key = readKeyColours(bitmap);
    sheet.grid = buildSheetGrid(bitmap, sheet.key.separator, report);
    findGridWarnings(sheet.grid, sheet.warnings);
    sheet.refusal = checkFormatLimits(sheet.grid);
    // A sheet that is not packed returns here with its key, grid and warnings but no buffer.
    if (!sheet.packed()) return sheet;

    sheet.size = computeFileSize(bitmap, sheet.grid, sheet.key);
    // The storage starts uninitialised, so the header and the cells must between them write all
    // `size` bytes.
    sheet.storage =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(sheet.size));
    const std::span<std::uint8_t> buffer(sheet.storage.get(), static_cast<std::size_t>(sheet.size));
    writeFileHeader(buffer, sheet.filled, sheet.grid);
    encodeCells(bitmap, sheet.grid, sheet.key, buffer, sheet.filled, report);
    return sheet;
}

}  // namespace cellpack
