// SPDX-License-Identifier: MIT
// libFuzzer target for the font source: any bytes given as a font, at any
// of the options a run can ask, must give a consistent sheet and metrics
// or a message, never a crash, a leak or a hang. The first four bytes
// choose the request (the size, the levels, the face, which codes), the
// rest is the font file; the seeds are the fonts of tests/fonts/ behind
// four bytes of their own. The size is kept small, since FreeType's time
// grows with it and a sheet's limits are what is fuzzed here, not its
// rasteriser's speed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "decoded_checks.h"
#include "encode/packed/pack_sheet.h"
#include "font/font_sheet.h"
#include "sheet/sheet_progress.h"

namespace {

constexpr std::size_t kRequestBytes = 4;
constexpr std::int32_t kLargestSize = 64;

// Printable ASCII, or a run of codes from a place the bytes choose, so that
// missing glyphs and codes beyond the Basic Latin are met.
cellpack::FontRequest requestOf(const std::uint8_t* bytes) {
    cellpack::FontRequest request;
    request.size = bytes[0] % (kLargestSize + 1);  // 0: --size left out
    request.levels = (bytes[1] & 1) != 0 ? 2 : 4;
    request.face = (bytes[1] >> 1) & 1;
    const std::int32_t count = 1 + bytes[2] % 32;
    const std::int32_t first = (bytes[1] & 0x80) != 0 ? bytes[3] << 8 : 32 + bytes[3] % 64;
    for (std::int32_t k = 0; k < count; ++k) request.codes.push_back(first + k);
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cellpack;
    if (size < kRequestBytes) return 0;
    const FontRequest request = requestOf(data);
    const std::span<const std::uint8_t> file(data + kRequestBytes, size - kRequestBytes);
    // Every font format of the table goes the same way into FreeType; the
    // gzip row first inflates the start.
    const char* format = file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B ? "gzip" : "font";
    std::variant<RenderedFont, FontRefusal> rendered = renderFont(file, format, request);
    if (const FontRefusal* refusal = std::get_if<FontRefusal>(&rendered)) {
        fuzz::require(!refusal->words.empty());
        return 0;
    }
    RenderedFont& font = std::get<RenderedFont>(rendered);
    fuzz::checkDecodedSheet(Result<DecodedSheet>(font.sheet), false);
    const TextMetrics& metrics = font.metrics;
    fuzz::require(metrics.codes == request.codes);
    fuzz::require(metrics.advances.size() == request.codes.size());
    fuzz::require(metrics.cellWidth > 0 && metrics.cellHeight > 0);
    // The pen stands at or right of the cell's left edge; it may stand
    // beyond its right edge, in a font whose every inked glyph lies left of
    // the pen (the cell spans the ink, the origin only its left side).
    fuzz::require(metrics.originX >= 0);
    // The sheet reads back as the grid it was drawn on: one cell a code
    // and no more than a row, every cell the cell of the metrics.
    SheetProgress quiet;
    const PackedSheet packed = packSheet(font.sheet.bitmap, quiet);
    const SheetGrid& grid = packed.model.grid;
    fuzz::require(grid.cells >= static_cast<std::int32_t>(request.codes.size()));
    fuzz::require(grid.cells < static_cast<std::int32_t>(request.codes.size()) + grid.columns);
    fuzz::require(grid.maxWidth == metrics.cellWidth && grid.maxHeight == metrics.cellHeight);
    fuzz::require(packed.warnings.empty());
    return 0;
}
