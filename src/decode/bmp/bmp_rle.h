// SPDX-License-Identifier: MIT
// RLE8 and RLE4 pixel data: encoded runs, absolute runs, end of line, end of
// bitmap and delta codes, rows stored bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "decode/bmp/bmp_colours.h"
#include "decode/bmp/bmp_header.h"
#include "image/bitmap.h"

namespace cellpack::bmp {

// Walks the whole stream without writing anything, refusing a run past the
// end of its row, a code that reaches past the last row, a stream cut off
// before its end, and a palette index beyond the palette (naming the pixel).
// Runs before the pixels are allocated, so a refused stream costs no memory.
Status checkRleStream(const std::uint8_t* data, std::size_t size, const ImageLayout& layout,
                      const Palette& palette);

// Decodes a stream that checkRleStream accepted into `bitmap`, already sized.
// Pixels the stream leaves undefined (skipped by a delta, or left by an
// early end of line or end of bitmap) take palette entry 0.
void decodeRleStream(const std::uint8_t* data, std::size_t size, const ImageLayout& layout,
                     const Palette& palette, Bitmap& bitmap);

}  // namespace cellpack::bmp
