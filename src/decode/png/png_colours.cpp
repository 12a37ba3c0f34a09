// SPDX-License-Identifier: MIT
#include "decode/png/png_colours.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "image/byte_shuffle.h"

namespace cellpack::png {
namespace {

inline std::uint32_t toLittleEndian(std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) return value;
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
           (value >> 24);
}

inline std::uint32_t sample16(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 8) | at[1];
}

inline Colour gray(std::uint32_t g) {
    return colourOf(g, g, g, 255);
}

// Eight lookups a step: the loop's own overhead is then small beside them.
void convertEach(const std::uint8_t* row, std::int32_t width, const Colour* table, Colour* out) {
    std::int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        out[x] = table[row[x]];
        out[x + 1] = table[row[x + 1]];
        out[x + 2] = table[row[x + 2]];
        out[x + 3] = table[row[x + 3]];
        out[x + 4] = table[row[x + 4]];
        out[x + 5] = table[row[x + 5]];
        out[x + 6] = table[row[x + 6]];
        out[x + 7] = table[row[x + 7]];
    }
    for (; x < width; ++x) out[x] = table[row[x]];
}

// Two pixels a lookup: a 16-bit load of two samples, an 8-byte load of their
// two values, one store.
void convertPairs(const std::uint8_t* row, std::int32_t width, const RowFormat& format,
                  Colour* out) {
    const std::uint64_t* pairs = format.pairs.data();
    std::int32_t x = 0;
    const auto pairAt = [&](std::int32_t at) {
        std::uint16_t two = 0;
        std::memcpy(&two, row + at, sizeof two);
        std::memcpy(out + at, pairs + two, sizeof(std::uint64_t));
    };
    for (; x + 8 <= width; x += 8) {
        pairAt(x);
        pairAt(x + 2);
        pairAt(x + 4);
        pairAt(x + 6);
    }
    for (; x + 2 <= width; x += 2) pairAt(x);
    if (x < width) out[x] = format.table[row[x]];
}

#if CELLPACK_SSSE3
// Sixteen samples a step, looked up in the byte planes of the table's first
// 16 entries. A sample of 16 or more would pick a wrong entry, so the
// highest sample is kept too: a row holding one is a row with an index
// beyond a palette of at most 16 entries, found again exactly afterwards.
CELLPACK_SSSE3_FUNCTION std::uint8_t convertShuffledSsse3(const std::uint8_t* row,
                                                          std::int32_t width,
                                                          const RowFormat& format, Colour* out) {
    const BytePlanes planes = bytePlanesOf(format.table.data());
    __m128i highest = _mm_setzero_si128();
    std::int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        highest = _mm_max_epu8(highest, samples);
        storeLookedUp(planes, samples, out + x);
    }
    std::uint8_t lanes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), highest);
    std::uint8_t top = *std::max_element(std::begin(lanes), std::end(lanes));
    for (; x < width; ++x) {
        top = std::max(top, row[x]);
        out[x] = format.table[row[x]];
    }
    return top;
}
#endif

// Answers the first x of a palette row whose index has no entry, or -1.
std::int32_t convertTable(const std::uint8_t* row, std::int32_t width, const RowFormat& format,
                          Colour* out) {
#if CELLPACK_SSSE3
    if (format.shuffled) {
        if (convertShuffledSsse3(row, width, format, out) < format.tableSize) return -1;
        return findIndexBeyond(row, width, format);
    }
#endif
    const std::int32_t beyond =
        format.type == ColourType::Palette ? findIndexBeyond(row, width, format) : -1;
    if (!format.pairs.empty())
        convertPairs(row, width, format, out);
    else
        convertEach(row, width, format.table.data(), out);
    return beyond;
}

void convertGray16(const std::uint8_t* row, std::int32_t width, const RowFormat& format,
                   Colour* out) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint32_t v = sample16(row + 2 * x);
        out[x] = format.hasTransparentSample && v == format.transparentGray ? kTransparent
                                                                            : gray(scale16(v));
    }
}

template <int Bytes>
std::uint32_t sampleAt(const std::uint8_t* at) {
    if constexpr (Bytes == 1) return at[0];
    return sample16(at);
}

template <int Bytes>
std::uint32_t to8(std::uint32_t value) {
    if constexpr (Bytes == 1) return value;
    return scale16(value);
}

// Opaque 8-bit RGB, the common case: red, green and blue are already in
// Colour's byte order, so each pixel but the last is one 4-byte load with
// the next pixel's red masked off, four pixels a step.
inline Colour rgbAt(const std::uint8_t* at) {
    std::uint32_t rgbx = 0;
    std::memcpy(&rgbx, at, sizeof rgbx);
    return toLittleEndian(rgbx) & 0x00FFFFFFu;
}

#if CELLPACK_SSSE3
// Four pixels a shuffle: a 16-byte load holds five and a third pixels, of
// which the shuffle spreads the first four into four values with a zero top
// byte. Only for machines with SSSE3, checked once at run time.
CELLPACK_SSSE3_FUNCTION std::int32_t convertOpaqueRgb8Ssse3(const std::uint8_t* row,
                                                            std::int32_t width, Colour* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    std::int32_t x = 0;
    // Pixel x + 5 is the first the load may touch beyond the four it uses.
    for (; x + 6 <= width; x += 4) {
        const __m128i bytes = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(row + 3 * static_cast<std::size_t>(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(bytes, spread));
    }
    return x;
}
#endif

void convertOpaqueRgb8(const std::uint8_t* row, std::int32_t width, Colour* out) {
    std::int32_t x = 0;
#if CELLPACK_SSSE3
    if (haveSsse3()) {
        x = convertOpaqueRgb8Ssse3(row, width, out);
        row += 3 * static_cast<std::size_t>(x);
    }
#endif
    for (; x + 5 <= width; x += 4, row += 12) {
        out[x] = rgbAt(row);
        out[x + 1] = rgbAt(row + 3);
        out[x + 2] = rgbAt(row + 6);
        out[x + 3] = rgbAt(row + 9);
    }
    for (; x + 1 < width; ++x, row += 3) out[x] = rgbAt(row);
    if (x < width)
        out[x] =
            std::uint32_t{row[0]} | (std::uint32_t{row[1]} << 8) | (std::uint32_t{row[2]} << 16);
}

template <int Bytes>
void convertRgb(const std::uint8_t* row, std::int32_t width, const RowFormat& format, Colour* out) {
    if (Bytes == 1 && !format.hasTransparentSample) return convertOpaqueRgb8(row, width, out);
    for (std::int32_t x = 0; x < width; ++x, row += 3 * Bytes) {
        const std::uint32_t r = sampleAt<Bytes>(row);
        const std::uint32_t g = sampleAt<Bytes>(row + Bytes);
        const std::uint32_t b = sampleAt<Bytes>(row + 2 * Bytes);
        if (format.hasTransparentSample && r == format.transparentRgb[0] &&
            g == format.transparentRgb[1] && b == format.transparentRgb[2])
            out[x] = kTransparent;
        else
            out[x] = colourOf(to8<Bytes>(r), to8<Bytes>(g), to8<Bytes>(b), 255);
    }
}

template <int Bytes>
void convertGrayAlpha(const std::uint8_t* row, std::int32_t width, Colour* out) {
    for (std::int32_t x = 0; x < width; ++x, row += 2 * Bytes) {
        const std::uint32_t g = to8<Bytes>(sampleAt<Bytes>(row));
        out[x] = colourOf(g, g, g, to8<Bytes>(sampleAt<Bytes>(row + Bytes)));
    }
}

template <int Bytes>
void convertRgba(const std::uint8_t* row, std::int32_t width, Colour* out) {
    for (std::int32_t x = 0; x < width; ++x, row += 4 * Bytes)
        out[x] =
            colourOf(to8<Bytes>(sampleAt<Bytes>(row)), to8<Bytes>(sampleAt<Bytes>(row + Bytes)),
                     to8<Bytes>(sampleAt<Bytes>(row + 2 * Bytes)),
                     to8<Bytes>(sampleAt<Bytes>(row + 3 * Bytes)));
}

}  // namespace

void setPaletteTable(RowFormat& format, const std::uint8_t (*rgb)[3], std::int32_t count,
                     const std::uint8_t* alpha, std::int32_t alphaCount) {
    format.tableSize = count;
    for (std::int32_t i = 0; i < count; ++i)
        format.table[static_cast<std::size_t>(i)] =
            colourOf(rgb[i][0], rgb[i][1], rgb[i][2], i < alphaCount ? alpha[i] : 255);
}

void setGrayTable(RowFormat& format) {
    format.tableSize = 1 << format.depth;
    for (std::int32_t v = 0; v < format.tableSize; ++v) {
        const auto value = static_cast<std::uint32_t>(v);
        format.table[static_cast<std::size_t>(v)] =
            format.hasTransparentSample && value == format.transparentGray
                ? kTransparent
                : gray(scaleGray(value, format.depth));
    }
}

namespace {

void setPairTable(RowFormat& format) {
    format.pairs.resize(std::size_t{1} << 16);
    for (std::size_t two = 0; two < format.pairs.size(); ++two) {
        // The first sample in memory is the low byte of a 16-bit load on a
        // little-endian machine, the high byte on a big-endian one.
        std::uint8_t bytes[2];
        const auto value = static_cast<std::uint16_t>(two);
        std::memcpy(bytes, &value, sizeof value);
        const std::uint64_t first = format.table[bytes[0]];
        const std::uint64_t second = format.table[bytes[1]];
        std::uint64_t both = 0;
        const Colour values[2] = {static_cast<Colour>(first), static_cast<Colour>(second)};
        std::memcpy(&both, values, sizeof both);
        format.pairs[two] = both;
    }
}

}  // namespace

void prepareTableLookup(RowFormat& format, std::int64_t pixels) {
#if CELLPACK_SSSE3
    if (format.tableSize <= 16 && haveSsse3()) {
        format.shuffled = true;
        return;
    }
#endif
    // Filling the pair table costs about as much as converting 2^17 pixels.
    if (pixels >= (std::int64_t{1} << 20)) setPairTable(format);
}

std::int32_t findIndexBeyond(const std::uint8_t* row, std::int32_t width, const RowFormat& format) {
    if (format.tableSize >= (1 << format.depth)) return -1;
    // The highest index first, in a loop without an early exit that the
    // compiler turns into vector code; the place only when there is one.
    std::uint8_t highest = 0;
    for (std::int32_t x = 0; x < width; ++x) highest = std::max(highest, row[x]);
    if (highest < format.tableSize) return -1;
    for (std::int32_t x = 0; x < width; ++x)
        if (row[x] >= format.tableSize) return x;
    return -1;
}

std::int32_t convertRow(const std::uint8_t* row, std::int32_t width, const RowFormat& format,
                        Colour* out) {
    const bool wide = format.depth == 16;
    switch (format.type) {
        case ColourType::Palette:
            return convertTable(row, width, format, out);
        case ColourType::Gray:
            if (!wide) return convertTable(row, width, format, out);
            convertGray16(row, width, format, out);
            break;
        case ColourType::Rgb:
            wide ? convertRgb<2>(row, width, format, out) : convertRgb<1>(row, width, format, out);
            break;
        case ColourType::GrayAlpha:
            wide ? convertGrayAlpha<2>(row, width, out) : convertGrayAlpha<1>(row, width, out);
            break;
        case ColourType::Rgba:
            wide ? convertRgba<2>(row, width, out) : convertRgba<1>(row, width, out);
            break;
    }
    return -1;
}

namespace {

// Sample k of a row kept two samples a byte, the first in the low half.
inline std::uint32_t halfByteAt(const std::uint8_t* row, std::int32_t k) {
    return (static_cast<std::uint32_t>(row[k / 2]) >> (static_cast<std::uint32_t>(k & 1) * 4)) &
           0x0Fu;
}

#if CELLPACK_SSSE3
// Sixteen samples a step, from eight bytes split into their halves.
CELLPACK_SSSE3_FUNCTION std::int32_t convertHalfBytesSsse3(const std::uint8_t* row, std::int32_t x,
                                                           std::int32_t count,
                                                           const RowFormat& format, Colour* out) {
    const BytePlanes planes = bytePlanesOf(format.table.data());
    const __m128i lowHalf = _mm_set1_epi8(0x0F);
    const std::uint8_t* from = row + x / 2;
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16, from += 8) {
        const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
        const __m128i samples = _mm_unpacklo_epi8(
            _mm_and_si128(packed, lowHalf), _mm_and_si128(_mm_srli_epi16(packed, 4), lowHalf));
        storeLookedUp(planes, samples, out + i);
    }
    return i;
}
#endif

}  // namespace

void convertHalfBytes(const std::uint8_t* row, std::int32_t x, std::int32_t count,
                      const RowFormat& format, Colour* out) {
    std::int32_t i = 0;
    // An odd first sample alone, so the rest start on a whole byte.
    if ((x & 1) != 0 && count > 0) {
        out[0] = format.table[halfByteAt(row, x)];
        i = 1;
    }
#if CELLPACK_SSSE3
    if (format.shuffled) i += convertHalfBytesSsse3(row, x + i, count - i, format, out + i);
#endif
    for (; i < count; ++i) out[i] = format.table[halfByteAt(row, x + i)];
}

}  // namespace cellpack::png
