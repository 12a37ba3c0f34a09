// SPDX-License-Identifier: MIT
// The block coder for x86-64, where SSE2 is always present: four 32-bit
// compares per key colour, narrowed to one byte mask per pixel, the code and
// preview bytes from the masks, then the codes folded four to a byte.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "encode/packed/block_coder.h"
#include "image/bitmap.h"
#include "sheet/layout.h"

namespace cellpack {

class Sse2BlockCoder {
public:
    explicit Sse2BlockCoder(const KeyColours& key)
        : code3_(broadcast(key.code3)),
          code2_(broadcast(key.code2)),
          code1_(broadcast(key.code1)),
          code0_(broadcast(key.code0)),
          separator_(broadcast(key.separator)) {}

    // Codes the 16 pixels at `pixels` into 16 preview characters and 4
    // packed bytes. Answers the block's off-key mask: bit k set when pixel k
    // is of none of the five key colours. Without kPreview, `preview` is not
    // touched.
    template <bool kPreview = true>
    std::uint32_t code(const Colour* pixels, char* preview, std::uint8_t* packed) const {
        auto load = [pixels](int quarter) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * quarter));
        };
        const __m128i p0 = load(0), p1 = load(1), p2 = load(2), p3 = load(3);
        auto matches = [&](__m128i colour) {
            const __m128i front =
                _mm_packs_epi32(_mm_cmpeq_epi32(p0, colour), _mm_cmpeq_epi32(p1, colour));
            const __m128i back =
                _mm_packs_epi32(_mm_cmpeq_epi32(p2, colour), _mm_cmpeq_epi32(p3, colour));
            return _mm_packs_epi16(front, back);
        };
        const __m128i is3 = matches(code3_);
        const __m128i is2 = matches(code2_);
        const __m128i is1 = matches(code1_);
        const __m128i is0 = matches(code0_);
        const __m128i high = _mm_or_si128(is3, is2);
        const __m128i low = _mm_or_si128(is3, _mm_andnot_si128(is2, is1));
        const __m128i matched = _mm_or_si128(high, _mm_or_si128(is1, is0));
        const __m128i code = _mm_or_si128(_mm_and_si128(high, _mm_set1_epi8(2)),
                                          _mm_and_si128(low, _mm_set1_epi8(1)));
        // 'X' where nothing matched, else 'X' ^ ('X' ^ '0' ^ code), the
        // digit: 'X' ^ '0' shares no bit with a code of 0 to 3.
        if constexpr (kPreview) {
            const __m128i toDigit = _mm_xor_si128(code, _mm_set1_epi8('X' ^ '0'));
            const __m128i chars =
                _mm_xor_si128(_mm_set1_epi8('X'), _mm_and_si128(matched, toDigit));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(preview), chars);
        }

        // Neighbouring codes into pairs (first << 2 | second) in each 16-bit
        // lane, neighbouring pairs into bytes in each 32-bit lane, then the
        // four bytes narrowed next to each other.
        const __m128i pairs = _mm_and_si128(
            _mm_or_si128(_mm_slli_epi16(code, 2), _mm_srli_epi16(code, 8)), _mm_set1_epi16(0x00FF));
        const __m128i quads =
            _mm_and_si128(_mm_or_si128(_mm_slli_epi32(pairs, 4), _mm_srli_epi32(pairs, 16)),
                          _mm_set1_epi32(0xFF));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(quads, quads), _mm_setzero_si128());
        const int four = _mm_cvtsi128_si32(bytes);
        std::memcpy(packed, &four, 4);

        const __m128i known = _mm_or_si128(matched, matches(separator_));
        return ~static_cast<std::uint32_t>(_mm_movemask_epi8(known)) & 0xFFFFu;
    }

private:
    static __m128i broadcast(Colour colour) { return _mm_set1_epi32(static_cast<int>(colour)); }
    __m128i code3_, code2_, code1_, code0_, separator_;
};

}  // namespace cellpack
