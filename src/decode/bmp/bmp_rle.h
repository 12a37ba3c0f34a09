// SPDX-License-Identifier: MIT
// RLE8 and RLE4 pixel data: encoded runs, absolute runs, end of line, end of
// bitmap and delta codes, rows stored bottom row first.
#pragma once

#include "base/result.h"
#include "decode/bmp/bmp_colours.h"
#include "decode/bmp/bmp_header.h"
#include "image/bitmap.h"

namespace cellpack {
class ByteSource;
}

namespace cellpack::bmp {

// Decodes the `layout.pixelBytes` bytes of RLE data at `layout.pixelOffset`
// into `bitmap`, already sized and not yet filled, in one pass as the bytes
// come: the data is read a piece at a time and let go once walked, so no
// copy of it is held beside the pixel grid, and a stream ends where the
// source ends if that comes first.
//
// The walk stops at the first code known to be wrong, so a stream that runs
// on after a bad code is read no further: a run past the end of its row, a
// code that reaches past the last row, data cut off before its end, a palette
// index beyond the palette (naming the pixel). Pixels the stream leaves
// undefined (skipped by a delta, or left by an early end of line or end of
// bitmap) take palette entry 0; they are filled only once a later run is
// written past them or the walk has ended well, so that codes which skip
// rows without drawing touch no memory before the stream is found wrong.
Status decodeRleStream(ByteSource& source, const ImageLayout& layout, const Palette& palette,
                       Bitmap& bitmap);

}  // namespace cellpack::bmp
