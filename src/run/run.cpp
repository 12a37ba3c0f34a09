#include "run/run.h"

#include <memory>
#include <span>

#include "encode/encode.h"
#include "image/load_sheet.h"
#include "layout/layout.h"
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

}  // namespace

void encodeCells(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                 std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& report) {
    for (std::int32_t i = 0; i < grid.rows; ++i) {
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            const CellBox box = trimCell(bitmap, grid, key, i, j);
            printCellBox(report, i * grid.columns + j, box);
            writeCellBox(buffer, writePosition, box);
            packCellRows(bitmap, grid, key, i, j, box, buffer, writePosition, report);
        }
    }
}

int runCellpack(const PackOptions& options, Console& report, Console& errors) {
    const char* sheetPath = options.sheetPath.c_str();
    const char* outputPath = options.outputPath.c_str();
    report.line(sheetPath);
    report.line(outputPath);
    report.line("Creating Main Bitmap");

    BitmapResult loaded = loadSheet(sheetPath);
    if (!loaded.ok()) {
        errors.put("cellpack: cannot load sheet '").put(sheetPath).put("': ").put(loaded.error);
        errors.endLine();
        return kExitFailure;
    }
    for (const std::string& warning : loaded.warnings)
        errors.put("cellpack: warning: '").put(sheetPath).put("': ").put(warning).endLine();
    const Bitmap& bitmap = loaded.bitmap;

    const KeyColours key = readKeyColours(bitmap);
    const SheetGrid grid = buildSheetGrid(bitmap, key.separator, report);
    if (grid.rowSeparators.empty()) {
        errors.put("cellpack: warning: column 0 of '").put(sheetPath);
        errors.put("' holds no pixel of the separator colour, so the sheet has no cell rows");
        errors.endLine();
    }
    if (std::string tooLarge = checkFormatLimits(grid); !tooLarge.empty()) {
        errors.put("cellpack: cannot pack '").put(sheetPath).put("': ").put(tooLarge).endLine();
        return kExitFailure;
    }

    const std::int32_t fileSize = computeFileSize(bitmap, grid, key);
    // Left uninitialised: the header, box bytes and packed rows write every
    // byte, and zeroing it first would be a pass over the whole file.
    const auto storage =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(fileSize));
    const std::span<std::uint8_t> buffer(storage.get(), static_cast<std::size_t>(fileSize));
    std::int32_t writePosition = 0;
    writeFileHeader(buffer, writePosition, grid);
    encodeCells(bitmap, grid, key, buffer, writePosition, report);

    if (std::string error = writeCellFile(outputPath, buffer); !error.empty()) {
        errors.put("cellpack: cannot write '").put(outputPath).put("': ").put(error).endLine();
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace cellpack
