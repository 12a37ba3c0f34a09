// One decoder per uncompressed pixel format, each turning one stored row
// into colours. The format is decided once per image, when the decoder is
// chosen, so the loops over pixels hold no format decisions.
#pragma once

#include <cstdint>

#include "bmp/bmp_colours.h"
#include "bmp/bmp_header.h"
#include "image/bitmap.h"

namespace cellpack::bmp {

struct RowContext {
    const Palette* palette = nullptr;
    const ChannelSet* channels = nullptr;
};

// Reads the `width` pixels that start at `row` into `out`.
using RowDecoder = void (*)(const std::uint8_t* row, std::int32_t width, const RowContext& context,
                            COLORREF* out);

RowDecoder chooseRowDecoder(const ImageLayout& layout, const ChannelSet& channels);

// The first pixel of an indexed row whose index lies beyond the palette's
// `count` entries, as x; -1 when there is none. `index` receives its index.
std::int32_t findIndexBeyond(const std::uint8_t* row, std::int32_t width, std::int32_t bitCount,
                             std::int32_t count, unsigned& index);

}  // namespace cellpack::bmp
