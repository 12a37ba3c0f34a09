// SPDX-License-Identifier: MIT
// Decoding a BMP file into a Bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/result.h"
#include "image/decoded_sheet.h"

namespace cellpack {

class ByteSource;
class SheetRows;

// Decodes the BMP file that `source` reads.
Result<DecodedSheet> decodeBmpSource(ByteSource& source);

// The rows of the uncompressed BMP file that `source` reads from a regular
// file, to be read a band at a time; nullptr, and no failure, for RLE data
// or a stream, which are decoded whole. Fails as decodeBmpSource does for
// every fault that the headers, the file's size and the palette indexes
// show. `source` must outlive the answer.
Result<std::unique_ptr<SheetRows>> openBmpRows(ByteSource& source);

// Decodes a BMP file held in memory.
Result<DecodedSheet> decodeBmp(const std::uint8_t* data, std::size_t size);

// Reads and decodes the BMP file at `path`; failures to open or read the
// file are reported the same way as malformed content.
Result<DecodedSheet> loadBmpFile(const char* path);

// The same for a file that is already open, such as standard input: a
// regular file is read from its start, a pipe from where it stands.
Result<DecodedSheet> readBmpFile(std::FILE* file);

}  // namespace cellpack
