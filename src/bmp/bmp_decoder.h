// Decoding a BMP file into a Bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/bitmap.h"

namespace cellpack {

// Either a decoded bitmap (error empty) or a message naming why the file
// cannot be read, in words a user understands (bitmap then empty).
struct BitmapResult {
    Bitmap bitmap;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Decodes a BMP file held in memory.
BitmapResult decodeBmp(const std::uint8_t* data, std::size_t size);

// Reads and decodes the BMP file at `path`; failures to open or read the
// file are reported the same way as malformed content.
BitmapResult loadBmpFile(const char* path);

}  // namespace cellpack
