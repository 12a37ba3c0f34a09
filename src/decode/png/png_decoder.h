// SPDX-License-Identifier: MIT
// Decoding a PNG file into a Bitmap, over libpng.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "image/decoded_sheet.h"

namespace cellpack {

class ByteSource;

// Decodes the PNG file that `source` reads, from its signature on.
Result<DecodedSheet> decodePngSource(ByteSource& source);

// Decodes a PNG file held in memory.
Result<DecodedSheet> decodePng(const std::uint8_t* data, std::size_t size);

}  // namespace cellpack
