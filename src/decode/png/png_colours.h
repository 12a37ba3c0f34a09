// SPDX-License-Identifier: MIT
// The colour rules of the PNG decoder, in one place: stored samples to
// colour values (see image/bitmap.h), with no gamma, colour space,
// significant-bits or background processing, so one stored colour always
// gives one value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace cellpack::png {

enum class ColourType { Gray, Rgb, Palette, GrayAlpha, Rgba };

// A 16-bit sample as 8 bits: round(v * 255 / 65535), the rule libpng's
// png_set_scale_16 computes and the BMP reader uses for wide masks.
constexpr std::uint32_t scale16(std::uint32_t value) {
    return (value * 255 + 32895) >> 16;
}

// A gray sample of `depth` bits (1, 2, 4 or 8) as 8 bits: v * 255 / (2^d - 1),
// exact at every depth.
constexpr std::uint32_t scaleGray(std::uint32_t value, int depth) {
    return value * 255 / ((1u << depth) - 1);
}

// How to turn one decoded row into colour values. Rows hold one byte per
// sample at depths up to 8 (libpng unpacks 1-, 2- and 4-bit samples) and
// two bytes, most significant first, at 16.
struct RowFormat {
    ColourType type = ColourType::Rgb;
    int depth = 8;
    // Gray and palette samples of 8 bits or fewer: the value of each sample,
    // tRNS applied; entries from `tableSize` on are palette indexes with no
    // palette entry.
    std::array<Colour, 256> table{};
    std::int32_t tableSize = 0;
    // For tables of at most 16 entries on machines with SSSE3: rows are
    // looked up sixteen samples at a time in the byte planes of the table.
    bool shuffled = false;
    // For large images of larger tables: the two values of every pair of
    // neighbouring samples, indexed by the pair's two bytes as one 16-bit
    // load reads them (512 KiB). Empty: one lookup a pixel.
    std::vector<std::uint64_t> pairs;
    // Gray and RGB: the one colour that tRNS makes transparent, as stored.
    bool hasTransparentSample = false;
    std::uint32_t transparentGray = 0;
    std::array<std::uint32_t, 3> transparentRgb{};
};

// The palette with its tRNS alphas (`alphaCount` of them, the rest opaque).
void setPaletteTable(RowFormat& format, const std::uint8_t (*rgb)[3], std::int32_t count,
                     const std::uint8_t* alpha, std::int32_t alphaCount);

// Gray of 8 bits or fewer, tRNS applied.
void setGrayTable(RowFormat& format);

// Chooses how rows of table samples (palette, gray of 8 bits or fewer) are
// looked up for an image of `pixels` pixels: by byte shuffles for a table
// of at most 16 entries where the machine has them, else two samples a
// lookup where filling `pairs` pays for itself, else one.
void prepareTableLookup(RowFormat& format, std::int64_t pixels);

// The first x of a palette row whose index has no palette entry, or -1.
std::int32_t findIndexBeyond(const std::uint8_t* row, std::int32_t width, const RowFormat& format);

// Writes `width` colour values of `row` to `out`. Answers the first x of a
// palette row whose index has no palette entry (its value is then left
// undefined), or -1; the check is made in the same pass where it can be.
std::int32_t convertRow(const std::uint8_t* row, std::int32_t width, const RowFormat& format,
                        Colour* out);

// Writes `count` colour values of a row of samples of a table of at most 16
// entries kept two a byte (sample k in the low half of byte k / 2 when k is
// even, the high half when odd), from sample x on. Every sample must have
// its table entry (palette indexes are checked before they are kept).
void convertHalfBytes(const std::uint8_t* row, std::int32_t x, std::int32_t count,
                      const RowFormat& format, Colour* out);

}  // namespace cellpack::png
