// SPDX-License-Identifier: MIT
// One decoder per uncompressed pixel format, each turning one stored row
// into colours. The format is decided once per image, when the decoder is
// chosen, so the loops over pixels hold no format decisions.
#pragma once

#include <cstdint>

#include "decode/bmp/bmp_colours.h"
#include "decode/bmp/bmp_header.h"
#include "image/bitmap.h"

namespace cellpack::bmp {

// Which alpha values a stored row of 16- or 32-bit pixels holds: the decoder
// ignores alpha, and says so when it held both transparent and opaque ones.
struct AlphaSeen {
    bool zero = false;
    bool nonZero = false;
    bool both() const { return zero && nonZero; }
};

struct RowContext {
    const Palette* palette = nullptr;
    const ChannelSet* channels = nullptr;
    // Where a decoder that also looks at alpha notes it.
    AlphaSeen* alpha = nullptr;
};

// Reads the `width` pixels that start at `row` into `out`.
using RowDecoder = void (*)(const std::uint8_t* row, std::int32_t width, const RowContext& context,
                            Colour* out);

RowDecoder chooseRowDecoder(const ImageLayout& layout, const ChannelSet& channels);

// A decoder that also notes the row's alpha in the context's `alpha`, as
// noteAlphaValues does, in the same pass over the stored bytes; none where
// the format has no such decoder (then decode, and note alpha apart).
RowDecoder chooseAlphaNotingDecoder(const ImageLayout& layout);

// The first pixel of an indexed row whose index lies beyond the palette's
// `count` entries, as x; -1 when there is none. `index` receives its index.
std::int32_t findIndexBeyond(const std::uint8_t* row, std::int32_t width, std::int32_t bitCount,
                             std::int32_t count, unsigned& index);

void noteAlphaValues(const std::uint8_t* row, std::int32_t width, std::int32_t bitCount,
                     std::uint32_t alphaMask, AlphaSeen& seen);

}  // namespace cellpack::bmp
