// SPDX-License-Identifier: MIT
// Hexadecimal digits for colours, masks, bytes and character codes in
// messages and sources.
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

// A character code as Unicode writes it: "U+", then at least four
// upper-case digits ("U+0041", "U+1F600").
inline std::string unicodeName(std::int32_t code) {
    std::string digits;
    for (auto rest = static_cast<std::uint32_t>(code); rest != 0 || digits.size() < 4; rest >>= 4)
        digits.insert(digits.begin(), kHexDigits[rest & 0xF]);
    return "U+" + digits;
}

}  // namespace cellpack
