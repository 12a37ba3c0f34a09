// SPDX-License-Identifier: MIT
// Decoding a PNG file into a Bitmap, over libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/result.h"
#include "image/decoded_sheet.h"
#include "image/sheet_rows.h"

namespace cellpack {

class ByteSource;

// Decodes the PNG file that `source` reads, from its signature on.
Result<DecodedSheet> decodePngSource(ByteSource& source);

// The rows of the PNG file that `source` reads, for reading a band at a
// time: a file that is not interlaced is decoded once, front to back, and
// its rows kept as compactly as their samples allow (one byte a pixel for a
// palette image) in place of the whole grid of colour values. Nothing for
// an interlaced file or a stream, which are decoded whole; a fault fails
// with decodePngSource's words.
Result<std::unique_ptr<SheetRows>> openPngRows(ByteSource& source);

// Decodes a PNG file held in memory.
Result<DecodedSheet> decodePng(const std::uint8_t* data, std::size_t size);

}  // namespace cellpack
