// SPDX-License-Identifier: MIT
// What a decoder tells about a file that it could read: one record type for
// each kind, holding exactly its facts. A decoder's warning never changes
// the pixels; src/report words it, and the command line decides what it
// means for the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace cellpack {

// The decoder's own words about something it passed over in the file, in a
// part that the pixels do not depend on ("libpng: tEXt: CRC error").
struct DecoderNote {
    std::string text;
};

// A 16- or 32-bit BMP whose alpha holds both transparent and opaque pixels:
// its alpha was ignored, as for every BMP, so its transparent pixels count
// as the colour stored under them.
struct IgnoredAlpha {};

// Codes asked of a font that it has no glyph for: their cells are empty.
struct MissingGlyphs {
    std::vector<std::int32_t> codes;  // the codes, in cell order
    std::int32_t asked = 0;           // how many codes were asked for
};

// A font face without a Unicode character map (a PCF or BDF without
// CHARSET_REGISTRY): the codes were looked up in its own map, so they are
// the font's own numbers, not Unicode's.
struct NoUnicodeMap {};

using DecoderWarning = std::variant<DecoderNote, IgnoredAlpha, MissingGlyphs, NoUnicodeMap>;

}  // namespace cellpack
