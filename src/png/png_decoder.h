// Decoding a PNG file into a Bitmap, over libpng.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"

namespace cellpack {

class ByteSource;

// Decodes the PNG file that `source` reads, from its signature on.
BitmapResult decodePngSource(ByteSource& source);

// Decodes a PNG file held in memory.
BitmapResult decodePng(const std::uint8_t* data, std::size_t size);

}  // namespace cellpack
