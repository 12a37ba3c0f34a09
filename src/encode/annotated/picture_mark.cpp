// SPDX-License-Identifier: MIT
// A PNG file is its 8-byte signature, then chunks: a 4-byte big-endian data
// length, a 4-byte type, the data, a 4-byte CRC (W3C PNG, section 5.3).
// A tEXt chunk's data is a keyword, a zero byte and the text (11.3.4.3).
#include "encode/annotated/picture_mark.h"

#include <algorithm>
#include <array>
#include <string>

namespace cellpack {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length and type before the data, CRC after it.
constexpr std::size_t kChunkFraming = 12;

std::uint32_t bigEndianAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

bool isMark(std::span<const std::uint8_t> data) {
    std::string mark(kPictureMarkKeyword);
    mark += '\0';
    mark += kPictureMarkText;
    return std::equal(
        data.begin(), data.end(), mark.begin(), mark.end(),
        [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
}

}  // namespace

bool carriesPictureMark(std::span<const std::uint8_t> start) {
    if (start.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), start.begin()))
        return false;
    std::size_t at = kPngSignature.size();
    while (start.size() - at >= kChunkFraming) {
        const std::uint32_t length = bigEndianAt(start, at);
        const std::span<const std::uint8_t> type = start.subspan(at + 4, 4);
        if (std::equal(type.begin(), type.end(), "IDAT")) return false;
        if (length > start.size() - at - kChunkFraming) return false;
        if (std::equal(type.begin(), type.end(), "tEXt") && isMark(start.subspan(at + 8, length)))
            return true;
        at += kChunkFraming + length;
    }
    return false;
}

}  // namespace cellpack
