// SPDX-License-Identifier: MIT
#include "encode/annotated/font.h"

#include <cellpack/cellfile.h>

#include <string>

namespace cellpack::annotated {

// The bytes of font/font.bin, in a source file that the build writes.
extern const std::uint8_t kFontFile[];
extern const std::size_t kFontFileSize;

namespace {

constexpr std::int32_t kGlyphCount = kLastGlyph - kFirstGlyph + 1;
constexpr std::int32_t kMaxGlyphWidth = 16;  // one std::uint16_t a row
constexpr std::int32_t kMaxGlyphHeight = 32;

// A record holds only a glyph's trimmed box, so minx and miny shift each pixel back to its place
// in the cell. Bits are only ever set here, which is why the rows must start zeroed.
void addInk(const CellRecord& record, PixelFont& font) {
    std::uint16_t* rows = font.rows.data() + static_cast<std::size_t>(record.index) *
                                                 static_cast<std::size_t>(font.height);
    for (std::int32_t y = 0; y < record.height; ++y)
        for (std::int32_t x = 0; x < record.width; ++x)
            if (cellRecordPixel(&record, x, y) > 0)
                rows[record.miny + y] |= static_cast<std::uint16_t>(1u << (record.minx + x));
}

}  // namespace

const std::uint16_t* PixelFont::glyph(char c) const {
    const auto code = static_cast<unsigned char>(c);
    // A character outside the font takes the index of '?', 63 - 32 = 31, so the answer points at a
    // real glyph for any char.
    const std::int32_t index =
        code >= kFirstGlyph && code <= kLastGlyph ? code - kFirstGlyph : '?' - kFirstGlyph;
    return rows.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(height);
}

Result<PixelFont> readPixelFont(const std::uint8_t* bytes, std::size_t size) {
    CellFile file;
    if (cellFileOpen(&file, bytes, size) != CELLFILE_OK) {
        char reason[160];
        cellFileDescribeError(&file, reason, sizeof reason);
        return fail(std::string("the built-in font is damaged: ") + reason);
    }
    // The count must match exactly because glyph() finds its rows by the character code alone and
    // does not look at the vector's size. The width limit keeps a row within its 16 bits.
    if (file.cellCount != kGlyphCount || file.maxWidth > kMaxGlyphWidth ||
        file.maxHeight > kMaxGlyphHeight)
        return fail("the built-in font is not 95 glyphs of at most 16 x 32 pixels");
    PixelFont font;
    font.width = file.maxWidth;
    font.height = file.maxHeight;
    font.rows.assign(static_cast<std::size_t>(kGlyphCount) * static_cast<std::size_t>(font.height),
                     0);
    CellRecord record;
    // A glyph that no record comes for keeps its zeroed rows and draws as blank.
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record))
        addInk(record, font);
    return font;
}

const Result<PixelFont>& builtInFont() {
    // The first call reads the font and later calls share the result, a failure included: it is
    // kept and not tried again.
    static const Result<PixelFont> font = readPixelFont(kFontFile, kFontFileSize);
    return font;
}

}  // namespace cellpack::annotated
