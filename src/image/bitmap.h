// The sheet's pixels, decoded once from the file.
//
// Colours are 0x00BBGGRR. Decoders never set the top byte, so no pixel can
// equal CLR_INVALID, the answer for a point outside the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/pixel_store.h"

namespace cellpack {

using COLORREF = std::uint32_t;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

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
