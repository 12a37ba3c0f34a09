// SPDX-License-Identifier: MIT
// The sheet's pixels, decoded once from the file.
//
// A colour value is ((255 - alpha) << 24) | 0x00BBGGRR:
// - an opaque pixel has a top byte of 0, so a colour stored opaque in any
//   format (every BMP pixel, an opaque PNG pixel) has the same value;
// - every fully transparent pixel is exactly kTransparent (0xFF000000),
//   whatever RGB the file keeps under it, so transparent pixels are one
//   colour;
// - a partly transparent pixel keeps its RGB, with 255 - alpha (1 to 254) in
//   the top byte, so it is a colour of its own.
// No pixel can therefore equal CLR_INVALID, the answer for a point outside
// the image: its top byte is 255 but its RGB is not 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/pixel_store.h"

namespace cellpack {

using COLORREF = std::uint32_t;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
inline constexpr COLORREF kTransparent = 0xFF000000u;

// The value of a pixel of 8-bit channels, by the rule above.
constexpr COLORREF colourOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                            std::uint32_t alpha) {
    if (alpha == 0) return kTransparent;
    return ((255 - alpha) << 24) | (blue << 16) | (green << 8) | red;
}

using PixelStore = std::vector<COLORREF, PixelAllocator<COLORREF>>;

struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Row-major, top row first, width * height entries.
    PixelStore pixels;
};

inline COLORREF getPixel(const Bitmap& bitmap, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) return CLR_INVALID;
    return bitmap.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                         static_cast<std::size_t>(x)];
}

// The first pixel of row y, for loops that walk a run of pixels inside the
// image. The caller keeps 0 <= y < height and stays inside the row.
inline const COLORREF* rowPixels(const Bitmap& bitmap, std::int32_t y) {
    return bitmap.pixels.data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width);
}

}  // namespace cellpack
