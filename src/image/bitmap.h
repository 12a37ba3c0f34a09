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
// No pixel can therefore equal kOutsideImage, the answer for a point outside
// the image: its top byte is 255 but its RGB is not 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/pixel_store.h"

namespace cellpack {

using Colour = std::uint32_t;
inline constexpr Colour kOutsideImage = 0xFFFFFFFFu;
inline constexpr Colour kTransparent = 0xFF000000u;

// The value of a pixel of 8-bit channels, by the rule above.
constexpr Colour colourOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                          std::uint32_t alpha) {
    if (alpha == 0) return kTransparent;
    return ((255 - alpha) << 24) | (blue << 16) | (green << 8) | red;
}

// The channels of a colour value, by the same rule; a transparent pixel
// reads as alpha 0 over black.
constexpr std::uint32_t redOf(Colour colour) {
    return colour & 0xFFu;
}
constexpr std::uint32_t greenOf(Colour colour) {
    return colour >> 8 & 0xFFu;
}
constexpr std::uint32_t blueOf(Colour colour) {
    return colour >> 16 & 0xFFu;
}
constexpr std::uint32_t alphaOf(Colour colour) {
    return 255u - (colour >> 24);
}
constexpr bool isOpaque(Colour colour) {
    return colour >> 24 == 0;
}

using PixelStore = std::vector<Colour, PixelAllocator<Colour>>;

struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Row-major, top row first, width * height entries.
    PixelStore pixels;
};

inline Colour pixelAt(const Bitmap& bitmap, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) return kOutsideImage;
    return bitmap.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                         static_cast<std::size_t>(x)];
}

// The first pixel of row y, for loops that walk a run of pixels inside the
// image. The caller keeps 0 <= y < height and stays inside the row.
inline const Colour* rowPixels(const Bitmap& bitmap, std::int32_t y) {
    return bitmap.pixels.data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width);
}

}  // namespace cellpack
