// SPDX-License-Identifier: MIT
#include "decode/bmp/bmp_rows.h"

#include <algorithm>
#include <cstring>

#include "image/byte_shuffle.h"

namespace cellpack::bmp {
namespace {

inline Colour fromBgr(std::uint32_t blue, std::uint32_t green, std::uint32_t red) {
    return blue << 16 | green << 8 | red;
}

// Pixels of `Bits` bits packed in bytes, the leftmost pixel in the top bits.
template <int Bits>
void decodeIndexedRow(const std::uint8_t* row, std::int32_t width, const RowContext& context,
                      Colour* out) {
    constexpr int kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    const Colour* colours = context.palette->colours.data();
    const std::int32_t whole = width / kPerByte;
    for (std::int32_t i = 0; i < whole; ++i) {
        const unsigned byte = row[i];
        for (int k = 0; k < kPerByte; ++k) *out++ = colours[(byte >> (8 - Bits * (k + 1))) & kMask];
    }
    const std::int32_t rest = width - whole * kPerByte;
    if (rest > 0) {
        const unsigned byte = row[whole];
        for (int k = 0; k < rest; ++k) *out++ = colours[(byte >> (8 - Bits * (k + 1))) & kMask];
    }
}

template <>
void decodeIndexedRow<8>(const std::uint8_t* row, std::int32_t width, const RowContext& context,
                         Colour* out) {
    const Colour* colours = context.palette->colours.data();
    for (std::int32_t x = 0; x < width; ++x) out[x] = colours[row[x]];
}

// Compilers that know the byte swap get it as a builtin; the shifts are the
// same value for any other (and the usual pattern for its optimiser).
inline std::uint32_t reverseBytes(std::uint32_t value) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap32(value);
#else
    return value >> 24 | (value >> 8 & 0xFF00u) | (value << 8 & 0xFF0000u) | value << 24;
#endif
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Blue, green, red bytes. A four-byte load reads blue, green, red and the
// next byte; reversing it puts blue on top, and the shift drops that byte.
// The last pixel of the row is read byte by byte so no load passes the row.
void decodeRgb24Row(const std::uint8_t* row, std::int32_t width, const RowContext&, Colour* out) {
    const std::int32_t fast = width - 1;
    for (std::int32_t x = 0; x < fast; ++x) out[x] = reverseBytes(load32(row + 3 * x)) >> 8;
    const std::uint8_t* p = row + 3 * fast;
    out[fast] = fromBgr(p[0], p[1], p[2]);
}

// Blue, green, red and an unused byte.
void decodeRgb32Row(const std::uint8_t* row, std::int32_t width, const RowContext&, Colour* out) {
    for (std::int32_t x = 0; x < width; ++x) out[x] = reverseBytes(load32(row + 4 * x)) >> 8;
}

#if CELLPACK_SSSE3
// The same two formats four pixels at a time: one byte shuffle turns four
// stored pixels into four colours, red into the low byte and the top byte
// cleared (a shuffle index with its top bit set gives zero).
CELLPACK_SSSE3_FUNCTION void decodeRgb24RowSsse3(const std::uint8_t* row, std::int32_t width,
                                                 const RowContext& context, Colour* out) {
    const __m128i order =
        _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
    // Sixteen pixels, 48 bytes, a step: four loads at bytes 0, 12, 24 and
    // 32, the last shuffled from 4 bytes in, so no load passes byte 47.
    const __m128i lastOrder =
        _mm_setr_epi8(6, 5, 4, -128, 9, 8, 7, -128, 12, 11, 10, -128, 15, 14, 13, -128);
    std::int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t* from = row + 3 * x;
        __m128i* to = reinterpret_cast<__m128i*>(out + x);
        const auto at = [from](int offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + offset));
        };
        _mm_storeu_si128(to, _mm_shuffle_epi8(at(0), order));
        _mm_storeu_si128(to + 1, _mm_shuffle_epi8(at(12), order));
        _mm_storeu_si128(to + 2, _mm_shuffle_epi8(at(24), order));
        _mm_storeu_si128(to + 3, _mm_shuffle_epi8(at(32), lastOrder));
    }
    // Then four at a time: a 16-byte load at pixel x reads up to byte
    // 3x + 15, inside the row while x + 5 < width.
    for (; x + 5 < width; x += 4) {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(stored, order));
    }
    decodeRgb24Row(row + 3 * x, width - x, context, out + x);
}

CELLPACK_SSSE3_FUNCTION void decodeRgb32RowSsse3(const std::uint8_t* row, std::int32_t width,
                                                 const RowContext& context, Colour* out) {
    const __m128i order =
        _mm_setr_epi8(2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128);
    std::int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(stored, order));
    }
    decodeRgb32Row(row + 4 * x, width - x, context, out + x);
}

// Plain 32-bit pixels whose fourth byte is alpha, decoded as above while
// the largest and the smallest byte of each position are gathered: the
// fourth bytes' largest says whether any alpha is not zero, their smallest
// whether any is.
CELLPACK_SSSE3_FUNCTION void decodeRgb32RowNotingAlphaSsse3(const std::uint8_t* row,
                                                            std::int32_t width,
                                                            const RowContext& context,
                                                            Colour* out) {
    const __m128i order =
        _mm_setr_epi8(2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128);
    __m128i most = _mm_setzero_si128();
    __m128i least = _mm_set1_epi8(-1);
    std::int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        most = _mm_max_epu8(most, stored);
        least = _mm_min_epu8(least, stored);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(stored, order));
    }
    alignas(16) std::uint8_t mostBytes[16];
    alignas(16) std::uint8_t leastBytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(mostBytes), most);
    _mm_store_si128(reinterpret_cast<__m128i*>(leastBytes), least);
    bool nonZero = false;
    bool zero = false;
    if (x > 0)
        for (int k = 3; k < 16; k += 4) {
            nonZero = nonZero || mostBytes[k] != 0;
            zero = zero || leastBytes[k] == 0;
        }
    for (; x < width; ++x) {
        const std::uint8_t alpha = row[4 * x + 3];
        nonZero = nonZero || alpha != 0;
        zero = zero || alpha == 0;
        out[x] = reverseBytes(load32(row + 4 * x)) >> 8;
    }
    context.alpha->nonZero = context.alpha->nonZero || nonZero;
    context.alpha->zero = context.alpha->zero || zero;
}

// 8-bit indexes into a palette of at most 16 colours, sixteen pixels a
// step, looked up in the palette's byte planes. An index of 16 or more
// (refused once its row is checked) gives some palette colour here, never
// a read outside it.
CELLPACK_SSSE3_FUNCTION void decodeSmallPaletteRowSsse3(const std::uint8_t* row, std::int32_t width,
                                                        const RowContext& context, Colour* out) {
    const Colour* colours = context.palette->colours.data();
    const BytePlanes planes = bytePlanesOf(colours);
    const __m128i low = _mm_set1_epi8(0x0F);
    std::int32_t x = 0;
    for (; x + 16 <= width; x += 16)
        storeLookedUp(
            planes, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), low),
            out + x);
    for (; x < width; ++x) out[x] = colours[row[x]];
}
#endif

RowDecoder rgb24Decoder() {
#if CELLPACK_SSSE3
    if (haveSsse3()) return decodeRgb24RowSsse3;
#endif
    return decodeRgb24Row;
}

RowDecoder indexed8Decoder(const ImageLayout& layout) {
#if CELLPACK_SSSE3
    if (layout.paletteCount <= 16 && haveSsse3()) return decodeSmallPaletteRowSsse3;
#else
    (void)layout;
#endif
    return decodeIndexedRow<8>;
}

RowDecoder rgb32Decoder() {
#if CELLPACK_SSSE3
    if (haveSsse3()) return decodeRgb32RowSsse3;
#endif
    return decodeRgb32Row;
}

inline std::uint32_t load16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

inline Colour colourFromChannels(std::uint32_t pixel, const Channel& r, const Channel& g,
                                 const Channel& b) {
    return fromBgr(b.scaled[(pixel & b.mask) >> b.shift], g.scaled[(pixel & g.mask) >> g.shift],
                   r.scaled[(pixel & r.mask) >> r.shift]);
}

inline std::uint8_t wideChannel(std::uint32_t pixel, const Channel& c) {
    return scaleChannel((pixel & c.mask) >> c.shift, c.width);
}

template <int Bytes>
void decodeBitFieldsRow(const std::uint8_t* row, std::int32_t width, const RowContext& context,
                        Colour* out) {
    const auto& [r, g, b] = context.channels->channels;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + Bytes * x;
        const std::uint32_t pixel = Bytes == 2 ? load16(p) : load32(p);
        out[x] = colourFromChannels(pixel, r, g, b);
    }
}

// Channels wider than 16 bits have no lookup table and are scaled one by one.
template <int Bytes>
void decodeWideBitFieldsRow(const std::uint8_t* row, std::int32_t width, const RowContext& context,
                            Colour* out) {
    const auto& [r, g, b] = context.channels->channels;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + Bytes * x;
        const std::uint32_t pixel = Bytes == 2 ? load16(p) : load32(p);
        out[x] = fromBgr(wideChannel(pixel, b), wideChannel(pixel, g), wideChannel(pixel, r));
    }
}

template <int Bits>
std::int32_t firstIndexBeyond(const std::uint8_t* row, std::int32_t width, std::int32_t count,
                              unsigned& index) {
    constexpr int kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    // An 8-bit row's largest index, found a vector at a time, rules out
    // nearly every row at once.
    if constexpr (Bits == 8) {
        std::uint8_t most = 0;
        for (std::int32_t x = 0; x < width; ++x) most = std::max(most, row[x]);
        if (most < count) return -1;
    }
    for (std::int32_t x = 0; x < width; ++x) {
        const unsigned byte = row[x / kPerByte];
        index = (byte >> (8 - Bits * (x % kPerByte + 1))) & kMask;
        if (index >= static_cast<unsigned>(count)) return x;
    }
    return -1;
}

}  // namespace

std::int32_t findIndexBeyond(const std::uint8_t* row, std::int32_t width, std::int32_t bitCount,
                             std::int32_t count, unsigned& index) {
    switch (bitCount) {
        case 1:
            return firstIndexBeyond<1>(row, width, count, index);
        case 2:
            return firstIndexBeyond<2>(row, width, count, index);
        case 4:
            return firstIndexBeyond<4>(row, width, count, index);
        default:
            return firstIndexBeyond<8>(row, width, count, index);
    }
}

RowDecoder chooseRowDecoder(const ImageLayout& layout, const ChannelSet& channels) {
    switch (layout.format) {
        case PixelFormat::Indexed:
            switch (layout.bitCount) {
                case 1:
                    return decodeIndexedRow<1>;
                case 2:
                    return decodeIndexedRow<2>;
                case 4:
                    return decodeIndexedRow<4>;
                default:
                    return indexed8Decoder(layout);
            }
        case PixelFormat::Rgb24:
            return rgb24Decoder();
        case PixelFormat::Rgb32:
            return rgb32Decoder();
        case PixelFormat::BitFields16:
            return channels.wide ? decodeWideBitFieldsRow<2> : decodeBitFieldsRow<2>;
        case PixelFormat::BitFields32:
            return channels.wide ? decodeWideBitFieldsRow<4> : decodeBitFieldsRow<4>;
        case PixelFormat::Rle8:
        case PixelFormat::Rle4:
            break;
    }
    return nullptr;
}

RowDecoder chooseAlphaNotingDecoder(const ImageLayout& layout) {
#if CELLPACK_SSSE3
    if (layout.format == PixelFormat::Rgb32 && layout.alphaMask == 0xFF000000u && haveSsse3())
        return decodeRgb32RowNotingAlphaSsse3;
#else
    (void)layout;
#endif
    return nullptr;
}

// The alpha bits of every pixel are gathered without a branch per pixel, so
// the loop runs a vector at a time; a row adds nothing once both were seen.
template <int Bytes>
void gatherAlpha(const std::uint8_t* row, std::int32_t width, std::uint32_t alphaMask,
                 AlphaSeen& seen) {
    std::uint32_t any = 0;
    std::uint32_t zeros = 0;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * Bytes;
        const std::uint32_t alpha = (Bytes == 2 ? load16(p) : load32(p)) & alphaMask;
        any |= alpha;
        zeros += alpha == 0 ? 1u : 0u;
    }
    seen.nonZero = seen.nonZero || any != 0;
    seen.zero = seen.zero || zeros != 0;
}

void noteAlphaValues(const std::uint8_t* row, std::int32_t width, std::int32_t bitCount,
                     std::uint32_t alphaMask, AlphaSeen& seen) {
    if (seen.both()) return;
    if (bitCount == 32)
        gatherAlpha<4>(row, width, alphaMask, seen);
    else
        gatherAlpha<2>(row, width, alphaMask, seen);
}

}  // namespace cellpack::bmp
