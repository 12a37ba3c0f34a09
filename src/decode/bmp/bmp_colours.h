// SPDX-License-Identifier: MIT
// From stored pixel values to colours: the palette of indexed images and the
// channel masks of 16- and 32-bit images.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "image/bitmap.h"

namespace cellpack::bmp {

// Every index of an 8-bit image has a slot, so a row decoder never needs to
// check an index against the palette's length. Slots past the file's entries
// hold black; images that would use them are refused before decoding.
struct Palette {
    std::array<Colour, 256> colours{};
    std::int32_t count = 0;  // entries the file gives
};

// Reads `count` entries of `entrySize` (3 or 4) bytes, blue, green, red.
Palette readPalette(const std::uint8_t* bytes, std::int32_t count, std::int32_t entrySize);

// One colour channel of a bit-field pixel: its bits are (pixel & mask) >>
// shift, a value of `width` bits scaled to 8 bits with rounding.
struct Channel {
    std::uint32_t mask = 0;
    std::uint32_t shift = 0;
    std::uint32_t width = 0;
    std::vector<std::uint8_t> scaled;  // 8-bit value of every channel value, when width <= 16
};

struct ChannelSet {
    std::array<Channel, 3> channels;  // red, green, blue
    bool wide = false;                // some channel is wider than 16 bits: no tables
};

// The masks of BI_RGB images: 5-5-5 at 16 bits, 8-8-8 at 32 bits.
std::array<std::uint32_t, 3> defaultMasks(std::int32_t bitCount);
// True for the red, green and blue masks of plain 8-8-8 pixels.
bool isPlainRgb32(const std::array<std::uint32_t, 3>& masks);
// Refuses masks that are not one run of bits each, that overlap, that are
// all zero, or that reach past the `bitCount` bits of a pixel (those bits
// are not in the file, so such a channel would always read as zero).
Status checkChannelMasks(const std::array<std::uint32_t, 3>& masks, std::int32_t bitCount);

// value * 255 / (2^width - 1), rounded to the nearest integer.
std::uint8_t scaleChannel(std::uint64_t value, std::uint32_t width);

ChannelSet buildChannels(const std::array<std::uint32_t, 3>& masks);

}  // namespace cellpack::bmp
