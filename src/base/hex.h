// SPDX-License-Identifier: MIT
// Hexadecimal digits for colours, masks and bytes in messages and sources.
#pragma once

#include <cstdint>
#include <string>

namespace cellpack {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two upper-case digits, as in "#FF00FF" and "0x1B".
inline void appendHexByte(std::string& text, std::uint32_t byte) {
    text.push_back(kHexDigits[(byte >> 4) & 0xF]);
    text.push_back(kHexDigits[byte & 0xF]);
}

}  // namespace cellpack
