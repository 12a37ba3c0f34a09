// SPDX-License-Identifier: MIT
// The block coder for every processor: the arithmetic of the SSE2 coder on
// one pixel at a time, which compilers turn into vector code of their own.
#pragma once

#include <cstdint>
#include <cstring>

#include "encode/packed/block_coder.h"
#include "image/bitmap.h"
#include "sheet/layout.h"

namespace cellpack {

class PortableBlockCoder {
public:
    explicit PortableBlockCoder(const KeyColours& key) : key_(key) {}

    // Codes the 16 pixels at `pixels` into 16 preview characters and 4
    // packed bytes; answers the off-key mask (bit k for pixel k). Without
    // kPreview, `preview` is not touched.
    template <bool kPreview = true>
    std::uint32_t code(const Colour* pixels, char* preview, std::uint8_t* packed) const {
        std::uint8_t codes[kBlock];
        std::uint32_t offKey = 0;
        for (std::int32_t x = 0; x < kBlock; ++x) {
            const Colour colour = pixels[x];
            const auto is3 = static_cast<std::uint8_t>(colour == key_.code3);
            const auto is2 = static_cast<std::uint8_t>(colour == key_.code2);
            const auto is1 = static_cast<std::uint8_t>(colour == key_.code1);
            const auto is0 = static_cast<std::uint8_t>(colour == key_.code0);
            const auto high = static_cast<std::uint8_t>(is3 | is2);
            const auto low = static_cast<std::uint8_t>(is3 | (is1 & (is2 ^ 1)));
            const auto code = static_cast<std::uint8_t>(high << 1 | low);
            const auto matched = static_cast<std::uint8_t>(high | is1 | is0);
            codes[x] = code;
            // 'X' when nothing matched, else the digit of the code.
            if constexpr (kPreview)
                preview[x] = static_cast<char>('X' - matched * ('X' - '0' - code));
            const auto known = static_cast<std::uint32_t>(matched | (colour == key_.separator));
            offKey |= (known ^ 1u) << x;
        }
        for (std::int32_t b = 0; b < kBlock / 4; ++b) {
            const std::uint8_t* four = codes + 4 * b;
            packed[b] =
                static_cast<std::uint8_t>(four[0] << 6 | four[1] << 4 | four[2] << 2 | four[3]);
        }
        return offKey;
    }

private:
    KeyColours key_;
};

}  // namespace cellpack
