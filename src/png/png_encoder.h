// Writing an image of palette indexes as an 8-bit palette PNG, over libpng:
// the sheets cellunpack rebuilds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace cellpack {

struct PaletteImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<COLORREF> palette;      // opaque colours, at most 256
    std::vector<std::uint8_t> indexes;  // width * height, top row first
};

// The PNG file of `image` in `out`. Returns an empty string, or libpng's
// reason for failing. Memory running out is thrown as std::bad_alloc.
std::string encodePalettePng(const PaletteImage& image, std::vector<std::uint8_t>& out);

}  // namespace cellpack
