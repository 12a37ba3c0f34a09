// SPDX-License-Identifier: MIT
// SSSE3's byte shuffle, for the decoders' row loops: where the compiler can
// target it for one function and ask the CPU at run time (GCC and Clang on
// x86-64), and in WebAssembly built with SIMD (the web build) always,
// through emscripten's header (a machine without SIMD cannot load that
// module). CELLPACK_SSSE3 is 1 where it can be had; functions that use it
// are marked CELLPACK_SSSE3_FUNCTION and called only when haveSsse3().
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define CELLPACK_SSSE3 1
#define CELLPACK_SSSE3_FUNCTION __attribute__((target("ssse3")))
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
#include <tmmintrin.h>
#define CELLPACK_SSSE3 1
#define CELLPACK_SSSE3_FUNCTION
#else
#define CELLPACK_SSSE3 0
#endif

#if CELLPACK_SSSE3
#include "image/bitmap.h"

namespace cellpack {

// Whether this processor has SSSE3, asked once.
inline bool haveSsse3() {
#ifdef __x86_64__
    static const bool has = __builtin_cpu_supports("ssse3") != 0;
    return has;
#else
    return true;
#endif
}

// A table of at most 16 colour values as four vectors, vector k holding
// byte k of every value: a byte shuffle of each by sixteen indexes looks
// up sixteen values at once.
struct BytePlanes {
    __m128i byte[4];
};

// The planes of the 16 values at `values`.
CELLPACK_SSSE3_FUNCTION inline BytePlanes bytePlanesOf(const Colour* values) {
    // Four values' bytes gathered by position: byte 0 of each, then byte 1...
    const __m128i byPosition = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    __m128i quarter[4];
    for (int k = 0; k < 4; ++k)
        quarter[k] = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 4 * k)), byPosition);
    const __m128i bytes01Low = _mm_unpacklo_epi32(quarter[0], quarter[1]);
    const __m128i bytes01High = _mm_unpacklo_epi32(quarter[2], quarter[3]);
    const __m128i bytes23Low = _mm_unpackhi_epi32(quarter[0], quarter[1]);
    const __m128i bytes23High = _mm_unpackhi_epi32(quarter[2], quarter[3]);
    return {
        {_mm_unpacklo_epi64(bytes01Low, bytes01High), _mm_unpackhi_epi64(bytes01Low, bytes01High),
         _mm_unpacklo_epi64(bytes23Low, bytes23High), _mm_unpackhi_epi64(bytes23Low, bytes23High)}};
}

// The values of sixteen indexes below 16, stored to `out`: one shuffle of
// each plane gives that byte of the sixteen values, and interleaving puts
// the bytes of each value together.
CELLPACK_SSSE3_FUNCTION inline void storeLookedUp(const BytePlanes& planes, __m128i indexes,
                                                  Colour* out) {
    const __m128i b0 = _mm_shuffle_epi8(planes.byte[0], indexes);
    const __m128i b1 = _mm_shuffle_epi8(planes.byte[1], indexes);
    const __m128i b2 = _mm_shuffle_epi8(planes.byte[2], indexes);
    const __m128i b3 = _mm_shuffle_epi8(planes.byte[3], indexes);
    const __m128i low01 = _mm_unpacklo_epi8(b0, b1);
    const __m128i high01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i low23 = _mm_unpacklo_epi8(b2, b3);
    const __m128i high23 = _mm_unpackhi_epi8(b2, b3);
    auto* to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high01, high23));
}

}  // namespace cellpack
#endif
