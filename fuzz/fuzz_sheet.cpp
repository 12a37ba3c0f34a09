// SPDX-License-Identifier: MIT
// libFuzzer target for the whole packing pipeline in memory: any bytes that
// decode as a sheet (a BMP or a PNG, by its first bytes) are read as a cell
// sheet, sized, and packed exactly as a run of cellpack does. The sizing pass
// must agree with the encoding pass to the byte, the packed file must pass
// the reader's validation with the grid's counts, and cellunpack's logic must
// rebuild a sheet from it that packs into the same file again. A sheet
// whose rows can be read a band at a time (an uncompressed BMP, a PNG that
// is not interlaced) is also written to a temporary file and packed from
// its bands: where the band pass takes the sheet, its report, warnings and
// file must be the whole-sheet ones, byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cellpack/cellfile.h"
#include "decode/bmp/bmp_decoder.h"
#include "decode/load_sheet.h"
#include "encode/packed/pack_bands.h"
#include "encode/packed/pack_sheet.h"
#include "report/console.h"
#include "report/report.h"
#include "report/sheet_warnings.h"
#include "unpack/rebuilt_drawing.h"
#include "unpack/rebuilt_model.h"

namespace {

using namespace cellpack;

void check(bool condition) {
    if (!condition) std::abort();
}

struct Packed {
    bool refused = false;  // too large for the format
    SheetGrid grid;
    std::vector<std::uint8_t> bytes;
    std::string cellReport;  // the report from the first "Cell #" line on
    std::string report;      // the whole report
    std::string warnings;    // the warning lines
};

std::string warningLines(const std::vector<SheetWarning>& warnings) {
    std::string lines;
    Console console = Console::toString(&lines);
    for (const SheetWarning& warning : warnings)
        printWarning(console, StreamPath::input("sheet"), warning);
    return lines;
}

// The grid's report lines come before the cell blocks: counting columns,
// the column count, counting rows, the row count, the cell count and the
// two largest interiors.
constexpr int kGridReportLines = 7;

std::string afterGridLines(const std::string& report) {
    std::size_t at = 0;
    for (int line = 0; line < kGridReportLines; ++line) {
        at = report.find('\n', at);
        check(at != std::string::npos);
        ++at;
    }
    return report.substr(at);
}

// Packs exactly as runCellpack does between loading the sheet and writing
// the file.
Packed pack(const Bitmap& bitmap) {
    Packed packed;
    std::string report;
    Console console = Console::toString(&report);
    ConsoleReport progress(console);
    const PackedSheet sheet = packSheet(bitmap, progress);
    // The warnings' words, for whatever the sheet held.
    packed.warnings = warningLines(sheet.warnings);
    packed.report = report;
    packed.grid = sheet.model.grid;
    const SheetGrid& grid = packed.grid;
    check(grid.rows >= 0 && grid.columns >= 0 && grid.cells == grid.rows * grid.columns);
    if (!sheet.packed()) {
        packed.refused = true;
        return packed;
    }
    // The buffer is uninitialised and exactly the file size, so any overrun
    // is caught by AddressSanitizer and a shortfall here.
    check(sheet.size >= 4 && sheet.size <= CELLFILE_MAX_SIZE);
    check(sheet.filled == sheet.size);
    packed.bytes.assign(sheet.bytes().begin(), sheet.bytes().end());
    packed.cellReport = afterGridLines(report);
    return packed;
}

bool anyPaddingCodes(const CellFile& file) {
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record))
        if (hasPaddingCodes(record)) return true;
    return false;
}

// A file of this process's own for the band pass, which reads files only.
const std::string& bandFile() {
    static const std::string path =
        (std::filesystem::temp_directory_path() /
         ("cellpack-fuzz-sheet-" + std::to_string(std::random_device{}()) + ".sheet"))
            .string();
    return path;
}

// The input packed from its bands, where the band pass takes it, against
// the whole-sheet packing.
void checkBands(const std::uint8_t* data, std::size_t size, const Packed& whole) {
    {
        std::ofstream file(bandFile(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::unique_ptr<OpenedSheet> opened = openSheet(StreamPath::input(bandFile()), true);
    if (opened->rows() == nullptr) return;
    std::string report;
    Console console = Console::toString(&report);
    ConsoleReport progress(console);
    // Column 0 guessed below its first marks, as the tool reads it: a pass
    // that starts again drops what it told.
    const Result<std::optional<PackedSheet>> banded =
        packSheetInBands(*opened->rows(), progress, [&report] { report.clear(); });
    // The file decoded whole, so its bands read.
    check(banded.ok());
    if (!banded->has_value()) return;
    const PackedSheet& sheet = **banded;
    check(!whole.refused && sheet.packed());
    check(report == whole.report);
    check(warningLines(sheet.warnings) == whole.warnings);
    check(std::vector<std::uint8_t>(sheet.bytes().begin(), sheet.bytes().end()) == whole.bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Result<DecodedSheet> decoded = decodeSheet(data, size);
    if (!decoded.ok()) return 0;
    const Packed packed = pack(decoded->bitmap);
    checkBands(data, size, packed);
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
    ConsoleReport listing(blockConsole);
    reportPackedCells(file, rebuiltModel(file, planSheet(file, 0), KeyColours{}), listing);
    const bool padded = anyPaddingCodes(file);
    const std::int32_t columnChoices[2] = {defaultColumns(file.cellCount), packed.grid.columns};
    for (const std::int32_t columns : columnChoices) {
        const SheetPlan plan = planSheet(file, file.cellCount == 0 ? 0 : columns);
        const std::vector<std::uint8_t> sheet = drawSheet(file, plan);
        const Result<DecodedSheet> rebuilt = decodeBmp(sheet.data(), sheet.size());
        check(rebuilt.ok());
        check(rebuilt->bitmap.width == plan.width && rebuilt->bitmap.height == plan.height);
        // The PNG that cellunpack writes shows the same pixels.
        if (pngBuiltIn()) {
            const Result<std::vector<std::uint8_t>> png = drawSheetPng(file, plan);
            check(png.ok());
            const Result<DecodedSheet> fromPng = decodeSheet(png->data(), png->size());
            check(fromPng.ok() && fromPng->bitmap.pixels == rebuilt->bitmap.pixels);
        }

        // The rebuilt sheet packs into the same file, and its report's cell
        // blocks are the ones cellunpack printed. Codes in the padding come
        // back as 0, and a header that no sheet can give back loses its
        // maxHeight, as cellunpack warns; only those differences are allowed.
        const Packed again = pack(rebuilt->bitmap);
        check(!again.refused);
        if (padded) continue;
        std::vector<std::uint8_t> expected = packed.bytes;
        if (plan.dropsMaxHeight) expected[3] = 0;
        check(again.bytes == expected);
        check(again.cellReport == blocks);
    }
    return 0;
}
