// SPDX-License-Identifier: MIT
// The small pixel font of the picture's labels and legend. Its glyphs are
// drawn as a cell sheet (font/font.bmp, from font/make_font_sheet.cpp),
// packed by cellpack into font/font.bin, built into the program as bytes
// and read back here with the device reader, cellfile.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace cellpack::annotated {

inline constexpr std::int32_t kFirstGlyph = 32;  // space
inline constexpr std::int32_t kLastGlyph = 126;  // '~'

struct PixelFont {
    std::int32_t width = 0;  // every glyph's cell, in pixels
    std::int32_t height = 0;
    // `height` rows for each character from kFirstGlyph to kLastGlyph, bit
    // x of a row set where the glyph has ink in column x.
    std::vector<std::uint16_t> rows;

    // From one character's left edge to the next one's.
    std::int32_t advance() const { return width + 1; }
    // The width of `count` characters side by side.
    std::int32_t textWidth(std::int32_t count) const {
        return count > 0 ? count * advance() - 1 : 0;
    }
    const std::uint16_t* glyph(char c) const;
};

// Reads a packed cell file of 95 cells, character 32 to 126 in cell order,
// every pixel of code 1 to 3 counting as ink.
Result<PixelFont> readPixelFont(const std::uint8_t* bytes, std::size_t size);

// The font built into the program, read once.
const Result<PixelFont>& builtInFont();

}  // namespace cellpack::annotated
