// SPDX-License-Identifier: MIT
// The headers at the start of a BMP file, and the checks that turn them into
// a description of an image this decoder can read.
#pragma once

#include <array>
#include <cstdint>

#include "base/result.h"
#include "decode/bmp/byte_cursor.h"

namespace cellpack::bmp {

// A compressed image may not claim more pixels than this many per byte of its
// compressed data (beyond a small allowance), so a few bytes of RLE cannot
// ask for a gigabyte of pixels.
inline constexpr std::int64_t kRlePixelsPerByte = 1024;
inline constexpr std::int64_t kRlePixelAllowance = std::int64_t{1} << 20;

// The compression field, with the meanings of Windows headers.
inline constexpr std::uint32_t kCompressionNone = 0;
inline constexpr std::uint32_t kCompressionRle8 = 1;
inline constexpr std::uint32_t kCompressionRle4 = 2;
inline constexpr std::uint32_t kCompressionBitFields = 3;
inline constexpr std::uint32_t kCompressionJpeg = 4;
inline constexpr std::uint32_t kCompressionPng = 5;
inline constexpr std::uint32_t kCompressionAlphaBitFields = 6;

enum class HeaderForm {
    Os2Core,      // 12 bytes: 16-bit sizes, 3-byte palette entries
    Os2Extended,  // OS/2 2.x, 16 to 64 bytes
    Windows,      // 40, 52, 56, 108 (V4) or 124 (V5) bytes
};

// The fields as the file states them.
struct BmpHeader {
    HeaderForm form = HeaderForm::Windows;
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top row first
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue, where the file has them
    std::uint32_t alphaMask = 0;           // where the file has one
    std::uint32_t headersEnd = 0;          // first byte after the headers and masks
};

enum class PixelFormat { Indexed, Rgb24, Rgb32, BitFields16, BitFields32, Rle8, Rle4 };

// What the decoder needs to know to read the pixels, every field checked.
struct ImageLayout {
    PixelFormat format = PixelFormat::Rgb24;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool topDown = false;
    std::int32_t bitCount = 0;
    std::uint64_t stride = 0;    // bytes per stored row, padding included
    std::uint64_t rowBytes = 0;  // bytes that hold a row's pixels
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;  // bytes the pixel data takes (for RLE: to the file's end,
                                   // or as far as an image of this size can use)
    std::uint64_t paletteOffset = 0;
    std::int32_t paletteEntrySize = 4;
    std::int32_t paletteCount = 0;         // entries to read; 0 for images without a palette
    std::array<std::uint32_t, 3> masks{};  // red, green, blue, for the bit-field formats
    // The bits of a 16- or 32-bit pixel that hold alpha: the file's alpha
    // mask, or the top byte that a 32-bit pixel leaves over. Alpha is never
    // decoded; it is only looked at to tell the user that it was ignored.
    std::uint32_t alphaMask = 0;
};

// Reads the file header and the image header (and the masks that follow a
// 40-byte header). Refuses a wrong signature, an unknown header size and a
// file that ends inside its headers.
Result<BmpHeader> readBmpHeader(ByteCursor& in);

// The most bytes from the start of the file that decoding the image the
// headers describe can read: the pixel offset, then the pixel data of an
// uncompressed image or the most an RLE stream of this size can need.
// Bounded by about 1 GiB for any header (4 GiB more for a far pixel offset).
std::uint64_t fileBytesUsedAtMost(const BmpHeader& header);

// Checks every field against what this decoder reads, and places the
// palette, from the headers alone: nothing beyond them need be read first.
Result<ImageLayout> describeImage(const BmpHeader& header);

// The checks that need the file's size, in order after describeImage's: the
// pixel data must start inside the file, an indexed image needs a palette,
// and the pixel data must be all there (for RLE: sets how much of it to
// read). Every check is done before any pixel memory is allocated.
Status checkFileSize(const BmpHeader& header, std::uint64_t fileSize, ImageLayout& layout);

// The first two of those checks alone, which need no byte of pixel data: a
// stream is read only up to the pixel data before they are made.
Status checkPixelStart(const BmpHeader& header, std::uint64_t fileSize, const ImageLayout& layout);

// The last of them alone: the pixel data of a file of `fileSize` bytes.
Status checkPixelData(ImageLayout& layout, std::uint64_t fileSize);

// The fewest bytes of RLE data an image of this size may have (see
// kRlePixelsPerByte): 0 within the allowance.
std::uint64_t rleBytesAtLeast(const ImageLayout& layout);

}  // namespace cellpack::bmp
