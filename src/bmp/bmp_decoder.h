// Decoding a BMP file into a Bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "image/bitmap.h"

namespace cellpack {

class ByteSource;

// Decodes the BMP file that `source` reads.
BitmapResult decodeBmpSource(ByteSource& source);

// Decodes a BMP file held in memory.
BitmapResult decodeBmp(const std::uint8_t* data, std::size_t size);

// Reads and decodes the BMP file at `path`; failures to open or read the
// file are reported the same way as malformed content.
BitmapResult loadBmpFile(const char* path);

// The same for a file that is already open, such as standard input: a
// regular file is read from its start, a pipe from where it stands.
BitmapResult readBmpFile(std::FILE* file);

}  // namespace cellpack
