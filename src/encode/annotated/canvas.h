// SPDX-License-Identifier: MIT
// The picture under construction: a grid of palette indexes (std::uint8_t)
// or of RGBA pixels (std::uint32_t, its bytes R, G, B, A in memory), with the
// few clipped drawing steps the overlays need. Everything is a template
// over the pixel type, so each step is one plain loop over memory.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/bitmap.h"
#include "image/pixel_store.h"

namespace cellpack::annotated {

// A rectangle of picture pixels, right and bottom excluded.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The RGBA pixel of an opaque colour, laid out so that its four bytes in
// memory are red, green, blue and alpha on any byte order.
constexpr std::uint32_t rgbaPixel(Colour colour) {
    const std::uint32_t red = redOf(colour);
    const std::uint32_t green = greenOf(colour);
    const std::uint32_t blue = blueOf(colour);
    if constexpr (std::endian::native == std::endian::little)
        return 0xFF000000u | blue << 16 | green << 8 | red;
    else
        return red << 24 | green << 16 | blue << 8 | 0xFFu;
}

template <class Pixel>
class Canvas {
public:
    // The pixels start undefined: the sheet and the frame cover them all.
    Canvas(std::int32_t width, std::int32_t height)
        : width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    Pixel* row(std::int32_t y) {
        return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    const std::uint8_t* bytes() const {
        return reinterpret_cast<const std::uint8_t*>(pixels_.data());
    }

    void set(std::int32_t x, std::int32_t y, Pixel pixel) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) row(y)[x] = pixel;
    }

    void fill(Rect rect, Pixel pixel) {
        rect.left = std::max(rect.left, 0);
        rect.top = std::max(rect.top, 0);
        rect.right = std::min(rect.right, width_);
        rect.bottom = std::min(rect.bottom, height_);
        if (rect.left >= rect.right) return;
        for (std::int32_t y = rect.top; y < rect.bottom; ++y)
            std::fill(row(y) + rect.left, row(y) + rect.right, pixel);
    }

    // A frame `thickness` pixels wide along the inside of `rect`.
    void frame(Rect rect, std::int32_t thickness, Pixel pixel) {
        const std::int32_t t = thickness;
        fill({rect.left, rect.top, rect.right, std::min(rect.top + t, rect.bottom)}, pixel);
        fill({rect.left, std::max(rect.bottom - t, rect.top), rect.right, rect.bottom}, pixel);
        fill({rect.left, rect.top + t, std::min(rect.left + t, rect.right), rect.bottom - t},
             pixel);
        fill({std::max(rect.right - t, rect.left), rect.top + t, rect.right, rect.bottom - t},
             pixel);
    }

    // The pixels of the line from (x0, y0) to (x1, y1), both ends included,
    // for which `keep(x, y)` holds.
    template <class Keep>
    void line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Pixel pixel,
              Keep keep) {
        const std::int32_t dx = std::abs(x1 - x0);
        const std::int32_t dy = -std::abs(y1 - y0);
        const std::int32_t stepX = x0 < x1 ? 1 : -1;
        const std::int32_t stepY = y0 < y1 ? 1 : -1;
        std::int32_t error = dx + dy;
        for (;;) {
            if (keep(x0, y0)) set(x0, y0, pixel);
            if (x0 == x1 && y0 == y1) return;
            const std::int32_t twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += stepX;
            }
            if (twice <= dx) {
                error += dx;
                y0 += stepY;
            }
        }
    }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<Pixel, PixelAllocator<Pixel>> pixels_;
};

}  // namespace cellpack::annotated
