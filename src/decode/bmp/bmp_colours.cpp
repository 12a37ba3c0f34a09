// SPDX-License-Identifier: MIT
#include "decode/bmp/bmp_colours.h"

#include <bit>

#include "image/message_text.h"

namespace cellpack::bmp {
namespace {

constexpr const char* kChannelNames[3] = {"red", "green", "blue"};

// Shifts the mask down until its lowest set bit is bit 0; a single run of ones then shares no bit
// with itself plus 1. 0x03E0 gives 0x1F, and 0x1F & 0x20 is 0, while 0x05 gives 5 & 6 = 4. Zero
// returns first, since a shift by its 32 trailing zeros would be undefined.
bool isContiguous(std::uint32_t mask) {
    if (mask == 0) return true;
    const std::uint32_t low = mask >> std::countr_zero(mask);
    return (low & (low + 1)) == 0;
}

}  // namespace

Palette readPalette(const std::uint8_t* bytes, std::int32_t count, std::int32_t entrySize) {
    Palette palette;
    palette.count = count;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = bytes + static_cast<std::size_t>(i * entrySize);
        // The file stores blue first, while Colour keeps red in its lowest byte. The fourth byte
        // of a 4-byte entry is skipped.
        palette.colours[static_cast<std::size_t>(i)] =
            Colour{entry[2]} | Colour{entry[1]} << 8 | Colour{entry[0]} << 16;
    }
    return palette;
}

std::array<std::uint32_t, 3> defaultMasks(std::int32_t bitCount) {
    if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

bool isPlainRgb32(const std::array<std::uint32_t, 3>& masks) {
    return masks == defaultMasks(32);
}

Status checkChannelMasks(const std::array<std::uint32_t, 3>& masks, std::int32_t bitCount) {
    // One or two zero masks pass; such a channel decodes to 0.
    if ((masks[0] | masks[1] | masks[2]) == 0)
        return fail("the red, green and blue masks are all zero");
    // 32-bit pixels skip this test, as shifting a 32-bit mask by 32 is undefined.
    if (bitCount < 32)
        for (std::size_t i = 0; i < 3; ++i)
            if (masks[i] >> bitCount != 0)
                return fail(std::string("the ") + kChannelNames[i] + " mask " + hexMask(masks[i]) +
                            " lies outside the " + std::to_string(bitCount) + " bits of a pixel");
    for (std::size_t i = 0; i < 3; ++i)
        if (!isContiguous(masks[i]))
            return fail(std::string("the ") + kChannelNames[i] + " mask " + hexMask(masks[i]) +
                        " is not one contiguous run of bits");
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i + 1; j < 3; ++j)
            if ((masks[i] & masks[j]) != 0)
                return fail(std::string("the ") + kChannelNames[i] + " mask " + hexMask(masks[i]) +
                            " and the " + kChannelNames[j] + " mask " + hexMask(masks[j]) +
                            " overlap");
    return {};
}

std::uint8_t scaleChannel(std::uint64_t value, std::uint32_t width) {
    // A width of 0 would make max 0, and the division below would be by zero.
    if (width == 0) return 0;
    const std::uint64_t max = (std::uint64_t{1} << width) - 1;
    // Adding half of max rounds to the nearest: at width 5, value 16 gives (4080 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

ChannelSet buildChannels(const std::array<std::uint32_t, 3>& masks) {
    ChannelSet set;
    for (std::size_t i = 0; i < 3; ++i) {
        Channel& channel = set.channels[i];
        channel.mask = masks[i];
        channel.shift = masks[i] == 0 ? 0 : static_cast<std::uint32_t>(std::countr_zero(masks[i]));
        // The number of set bits is the channel's width only for a contiguous mask, so
        // checkChannelMasks has to accept the masks first.
        channel.width = static_cast<std::uint32_t>(std::popcount(masks[i]));
        if (channel.width > 16) set.wide = true;
    }
    // One wide channel leaves all three without tables, so scaled may be read only while wide is
    // false.
    if (set.wide) return set;
    for (Channel& channel : set.channels) {
        channel.scaled.resize(std::size_t{1} << channel.width);
        for (std::size_t v = 0; v < channel.scaled.size(); ++v)
            channel.scaled[v] = scaleChannel(v, channel.width);
    }
    return set;
}

}  // namespace cellpack::bmp
