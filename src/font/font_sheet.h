// SPDX-License-Identifier: MIT
// A font file as a sheet source: FreeType renders the glyphs of the codes
// asked for, and they are laid out as a cell sheet in memory, in the
// default key with its grid marks, so that the very code that packs a
// drawn sheet packs them. With the sheet come the font's metrics, what a
// device needs to draw text with the cells.
//
// What is rendered is fixed, so that anyone can redo it with FreeType:
// - a library of FreeType's default modules (FT_New_Library and
//   FT_Add_Default_Modules, so FREETYPE_PROPERTIES changes nothing), the
//   TrueType interpreter at version 40;
// - a scalable face at FT_Set_Pixel_Sizes(face, 0, size), a bitmap face at
//   the strike whose height is `size`;
// - each glyph loaded with FT_LOAD_TARGET_NORMAL and rendered in gray (4
//   levels) or with FT_LOAD_TARGET_MONO and rendered in one bit (2
//   levels); a coverage v of 0 to 255 becomes level (v * 3 + 127) / 255,
//   a set bit level 3; level 0 is left empty, levels 1 to 3 are codes 1 to 3;
// - one cell for every code, the box that holds every glyph with ink at its
//   place from the pen's origin; cells in the order of the codes, 16 a row
//   (15 above 240 codes, so no more than 255 cells), the rest of the last
//   row empty.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "image/decoded_sheet.h"
#include "image/text_metrics.h"
#include "sheet/layout.h"

namespace cellpack {

// The largest font file read: a whole CJK collection fits.
inline constexpr std::int64_t kMaxFontBytes = std::int64_t{256} << 20;

// What a run asks of a font.
struct FontRequest {
    std::int32_t size = 0;  // pixels; 0 when --size was not given
    // The character codes, one cell each, in cell order (1 to 255 of them).
    std::vector<std::int32_t> codes;
    std::int32_t levels = 4;  // 4 (gray) or 2 (one bit)
    std::int32_t face = 0;    // of a collection
    KeyColours key;           // the colours the sheet is drawn in
    // Whether the run writes the metrics (C output, --metrics), whose
    // advances are 0 to kMaxAdvance: a glyph's beyond them is refused.
    bool advancesWritten = false;
};

struct RenderedFont {
    DecodedSheet sheet;
    TextMetrics metrics;
};

// Why a font gives no sheet. A request the font cannot serve (no --size for
// a scalable font, a size none of its strikes has, a face it lacks) is a
// mistake of the command line; anything else is the font's.
struct FontRefusal {
    bool usage = false;
    std::string words;
};

// Renders `request` from the font file `file`, of the table's format
// `formatName` ("gzip" for a gzip file, which must hold a PCF font).
std::variant<RenderedFont, FontRefusal> renderFont(std::span<const std::uint8_t> file,
                                                   std::string_view formatName,
                                                   const FontRequest& request);

// The level (0 to 3) of a gray coverage of 0 to 255: the nearest of 0, 85,
// 170 and 255, halves rounded up.
constexpr std::int32_t levelOfCoverage(std::int32_t coverage) {
    return (coverage * 3 + 127) / 255;
}

// FreeType's text for its error `code` ("unknown file format"), from its
// own list of errors, since a library may be built without error strings.
std::string_view freetypeErrorText(int code);

// The version of FreeType this build was compiled with: "2.12.1".
std::string freetypeVersion();

}  // namespace cellpack
