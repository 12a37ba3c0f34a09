// SPDX-License-Identifier: MIT
// Writing PNG files over libpng: the 8-bit palette sheets cellunpack
// rebuilds, and the annotated picture of a sheet (palette or RGBA).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/bitmap.h"

namespace cellpack {

struct PaletteImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Colour> palette;        // at most 256, transparency included
    std::vector<std::uint8_t> indexes;  // width * height, top row first
};

// The PNG file of `image`, or libpng's reason for failing. Memory running
// out is thrown as std::bad_alloc.
Result<std::vector<std::uint8_t>> encodePalettePng(const PaletteImage& image);

// How hard zlib works: libpng's defaults, or the fastest settings (zlib
// level 1 with its run-length strategy, one fixed row filter), for a large
// picture that is looked at once.
enum class PngEffort { Default, Fastest };

// A tEXt chunk: a keyword of 1 to 79 Latin-1 characters and its text.
struct PngText {
    std::string keyword;
    std::string text;
};

// Rows held by the caller: 8-bit palette indexes when `palette` is not
// empty (at most 256 colours, transparency included), else 8-bit RGBA,
// four bytes a pixel in that order.
struct PngRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Colour> palette;
    std::vector<PngText> texts;            // written uncompressed before the image data
    const std::uint8_t* pixels = nullptr;  // `height` rows, top row first
    std::size_t stride = 0;                // bytes from one row to the next
};

// As encodePalettePng, for rows of either kind.
Result<std::vector<std::uint8_t>> encodePngRows(const PngRows& image, PngEffort effort);

}  // namespace cellpack
