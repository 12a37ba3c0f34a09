// SPDX-License-Identifier: MIT
#include "image/message_text.h"

#include "base/hex.h"

namespace cellpack {

// Builds short text pieces for messages by plain string joining; the palette message is put
// together from the position and count helpers.
std::string groupDigits(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma shifts only digits already grouped; stopping at 3
    // avoids a leading comma: 123456 gives 123,456.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string pixelCount(std::int64_t count) {
    // Unlike countOf, this leaves the digits ungrouped: 1204 pixels.
    return std::to_string(count) + (count == 1 ? " pixel" : " pixels");
}

std::string countOf(std::uint64_t count, const char* one, const char* many) {
    return groupDigits(count) + " " + (count == 1 ? one : many);
}

std::string pixelPosition(std::int32_t x, std::int32_t y) {
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ')';
    return text;
}

std::string indexBeyondPalette(unsigned index, std::int32_t x, std::int32_t y, std::int32_t count) {
    return "palette index " + std::to_string(index) + " at pixel " + pixelPosition(x, y) +
           " is beyond the palette of " +
           countOf(static_cast<std::uint64_t>(count), "colour", "colours");
}

std::string hexMask(std::uint32_t value) {
    std::string text = "0x";
    // `shift` must be signed, since the loop ends at -4.
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHexDigits[(value >> shift) & 0xF]);
    return text;
}

}  // namespace cellpack
