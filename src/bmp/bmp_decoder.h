// Decoding a BMP file into a Bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "image/bitmap.h"

namespace cellpack {

// Either a decoded bitmap (error empty) or a message naming why the file
// cannot be read, in words a user understands (bitmap then empty).
struct BitmapResult {
    Bitmap bitmap;
    std::string error;
    // A 16- or 32-bit BMP whose alpha channel holds both transparent and
    // opaque pixels: its alpha was ignored, as for every BMP, so its
    // transparent pixels count as the colour stored under them.
    bool ignoredAlpha = false;
    bool ok() const { return error.empty(); }
};

// Decodes a BMP file held in memory.
BitmapResult decodeBmp(const std::uint8_t* data, std::size_t size);

// Reads and decodes the BMP file at `path`; failures to open or read the
// file are reported the same way as malformed content.
BitmapResult loadBmpFile(const char* path);

// The same for a file that is already open, such as standard input: a
// regular file is read from its start, a pipe from where it stands.
BitmapResult readBmpFile(std::FILE* file);

}  // namespace cellpack
