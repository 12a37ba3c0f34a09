// SPDX-License-Identifier: MIT
// A 24-bit bottom-up BMP file built in memory: the sheet cellunpack
// writes, and the benchmark's sheets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/bitmap.h"

namespace cellpack {

// A 24-bit bottom-up BMP under construction, drawn into in place so the
// sheet's pixels are held only once.
class BmpCanvas {
public:
    BmpCanvas(std::int32_t width, std::int32_t height)
        : width_(width),
          height_(height),
          stride_((static_cast<std::size_t>(width) * 3 + 3) / 4 * 4),
          bytes_(kHeaderSize + stride_ * static_cast<std::size_t>(height)) {
        writeHeader();
    }

    void set(std::int32_t x, std::int32_t y, Colour colour) {
        std::uint8_t* p = bytes_.data() + kHeaderSize +
                          stride_ * static_cast<std::size_t>(height_ - 1 - y) +
                          static_cast<std::size_t>(x) * 3;
        p[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
        p[1] = static_cast<std::uint8_t>(colour >> 8);   // green
        p[2] = static_cast<std::uint8_t>(colour);        // red
    }

    void fill(Colour colour) {
        for (std::int32_t y = 0; y < height_; ++y)
            for (std::int32_t x = 0; x < width_; ++x) set(x, y, colour);
    }

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    static constexpr std::size_t kHeaderSize = 14 + 40;

    void put16(std::size_t at, std::uint32_t value) {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void put32(std::size_t at, std::uint32_t value) {
        for (std::size_t k = 0; k < 4; ++k)
            bytes_[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
    }

    void writeHeader() {
        bytes_[0] = 'B';
        bytes_[1] = 'M';
        put32(2, static_cast<std::uint32_t>(bytes_.size()));
        put32(10, kHeaderSize);
        put32(14, 40);
        put32(18, static_cast<std::uint32_t>(width_));
        put32(22, static_cast<std::uint32_t>(height_));  // positive: bottom row first
        put16(26, 1);                                    // planes
        put16(28, 24);                                   // bits per pixel
        put32(34, static_cast<std::uint32_t>(stride_ * static_cast<std::size_t>(height_)));
        put32(38, 2835);  // 72 dpi, for viewers that care
        put32(42, 2835);
    }

    std::int32_t width_;
    std::int32_t height_;
    std::size_t stride_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace cellpack
