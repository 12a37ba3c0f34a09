// SPDX-License-Identifier: MIT
// Numbers and places in the decoders' messages, written the way a user reads them.
#pragma once

#include <cstdint>
#include <string>

namespace cellpack {

// Decimal with a comma between groups of three digits: 1,204.
std::string groupDigits(std::uint64_t value);

// "1 pixel", "2 pixels".
std::string pixelCount(std::int64_t count);

// The count in groupDigits' form and the word for one or for many, by the
// count: "1 byte", "1,204 bytes".
std::string countOf(std::uint64_t count, const char* one, const char* many);

// "(x, y)", a pixel's place in the image as displayed.
std::string pixelPosition(std::int32_t x, std::int32_t y);

// The message for a palette index that no palette entry answers.
std::string indexBeyondPalette(unsigned index, std::int32_t x, std::int32_t y, std::int32_t count);

// 0x followed by eight hexadecimal digits, for channel masks.
std::string hexMask(std::uint32_t value);

}  // namespace cellpack
