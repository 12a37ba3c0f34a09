// libFuzzer target for the whole packing pipeline in memory: any bytes that
// decode as a sheet (a BMP or a PNG, by its first bytes) are read as a cell
// sheet, sized, and packed exactly as a
// run of cellpack does. The sizing pass must agree with the encoding pass to
// the byte, the packed file must pass the reader's validation with the
// grid's counts, and cellunpack's logic must rebuild a sheet from it that
// packs into the same file again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"
#include "cellpack/cellfile.h"
#include "console/console.h"
#include "image/load_sheet.h"
#include "layout/layout.h"
#include "packfile/packfile.h"
#include "run/run.h"
#include "unpack/unpack.h"

namespace {

using namespace cellpack;

void check(bool condition) {
    if (!condition) std::abort();
}

struct Packed {
    bool refused = false;  // checkFormatLimits said no
    SheetGrid grid;
    std::vector<std::uint8_t> bytes;
    std::string cellReport;  // the report from the first "Cell #" line on
};

// What runCellpack does between loading the sheet and writing the file.
Packed packSheet(const Bitmap& bitmap) {
    Packed packed;
    std::string gridReport;
    Console gridConsole = Console::toString(&gridReport);
    const KeyColours key = readKeyColours(bitmap);
    packed.grid = buildSheetGrid(bitmap, key.separator, gridConsole);
    const SheetGrid& grid = packed.grid;
    check(grid.rows >= 0 && grid.columns >= 0 && grid.cells == grid.rows * grid.columns);
    if (!checkFormatLimits(grid).empty()) {
        packed.refused = true;
        return packed;
    }

    const std::int32_t fileSize = computeFileSize(bitmap, grid, key);
    check(fileSize >= 4 && fileSize <= CELLFILE_MAX_SIZE);
    // Uninitialised, as in the tool, so that AddressSanitizer's view of the
    // buffer is exactly the file size and any overrun is caught.
    const auto storage =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(fileSize));
    const std::span<std::uint8_t> buffer(storage.get(), static_cast<std::size_t>(fileSize));
    std::int32_t writePosition = 0;
    writeFileHeader(buffer, writePosition, grid);
    check(writePosition == 4);
    Console cellConsole = Console::toString(&packed.cellReport);
    encodeCells(bitmap, grid, key, buffer, writePosition, cellConsole);
    check(writePosition == fileSize);
    packed.bytes.assign(buffer.begin(), buffer.end());
    return packed;
}

bool anyPaddingCodes(const CellFile& file) {
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record))
        if (hasPaddingCodes(record)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BitmapResult decoded = decodeSheet(data, size);
    if (!decoded.ok()) return 0;
    const Packed packed = packSheet(decoded.bitmap);
    if (packed.refused) return 0;

    // The packed file validates, with the grid's counts and maxima.
    CellFile file;
    check(cellFileOpen(&file, packed.bytes.data(), packed.bytes.size()) == CELLFILE_OK);
    check(file.cellCount == packed.grid.cells);
    check(file.maxWidth == packed.grid.maxWidth && file.maxHeight == packed.grid.maxHeight);

    // cellunpack's work on it: the cell blocks and the rebuilt sheet, once
    // with the default grid and once with the sheet's own column count.
    std::string blocks;
    Console blockConsole = Console::toString(&blocks);
    printCellBlocks(file, blockConsole);
    const bool padded = anyPaddingCodes(file);
    const std::int32_t columnChoices[2] = {defaultColumns(file.cellCount), packed.grid.columns};
    for (const std::int32_t columns : columnChoices) {
        const SheetPlan plan = planSheet(file, file.cellCount == 0 ? 0 : columns);
        const std::vector<std::uint8_t> sheet = drawSheet(file, plan);
        const BitmapResult rebuilt = decodeBmp(sheet.data(), sheet.size());
        check(rebuilt.ok());
        check(rebuilt.bitmap.width == plan.width && rebuilt.bitmap.height == plan.height);
        // The PNG that cellunpack writes shows the same pixels.
        if (pngBuiltIn()) {
            std::vector<std::uint8_t> png;
            check(drawSheetPng(file, plan, png).empty());
            const BitmapResult fromPng = decodeSheet(png.data(), png.size());
            check(fromPng.ok() && fromPng.bitmap.pixels == rebuilt.bitmap.pixels);
        }

        // The rebuilt sheet packs into the same file, and its report's cell
        // blocks are the ones cellunpack printed. Codes in the padding come
        // back as 0, and a header that no sheet can give back loses its
        // maxHeight, as cellunpack warns; only those differences are allowed.
        const Packed again = packSheet(rebuilt.bitmap);
        check(!again.refused);
        if (padded) continue;
        std::vector<std::uint8_t> expected = packed.bytes;
        if (plan.dropsMaxHeight) expected[3] = 0;
        check(again.bytes == expected);
        check(again.cellReport == blocks);
    }
    return 0;
}
