// SPDX-License-Identifier: MIT
// A small BMP writer for test fixtures, so sheets can be written from pixel
// tables in the test code instead of being kept as opaque binary files.
//
// It writes every form the reader takes (and, on request, forms it must
// refuse): OS/2 1.x and 2.x headers, Windows headers of 40 to 124 bytes,
// palettes of 1 to 8 bits, 16- and 32-bit pixels with or without channel
// masks, 24-bit pixels, RLE8 and RLE4.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cellpack::testing {

// Colours are 0x00BBGGRR, top row first.
struct PixelTable {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

enum class BmpCompression { None, Rle8, Rle4, BitFields, AlphaBitFields };

struct BmpOptions {
    // 1, 2, 4 or 8 (palette built from the table's colours, in order of first
    // appearance, top row first), 16, 24, 32.
    int bitsPerPixel = 24;
    bool topDown = false;  // negative height, rows stored top row first
    // 12 (OS/2 1.x), 16 to 64 (OS/2 2.x), 40, 52, 56, 108 (V4) or 124 (V5).
    std::uint32_t headerSize = 40;
    BmpCompression compression = BmpCompression::None;
    // Red, green, blue and alpha masks of 16- and 32-bit pixels. All zero
    // means 5-5-5 at 16 bits and 8-8-8 at 32 bits. Channels are stored
    // rounded to their width; alpha bits are set.
    std::array<std::uint32_t, 4> masks{};
    bool fullPalette = false;    // write 2^bits entries and a colour count of 0
    std::uint32_t gapBytes = 0;  // unused bytes between the palette and the pixels
    // RLE only: leave pixels of palette entry 0 undefined where the stream
    // allows it (delta codes, early end of line, early end of bitmap).
    bool rleLeaveEntryZero = false;
};

// The bytes of a BMP file showing `table`. Aborts the test program when the
// table has more colours than the palette of the chosen depth can hold.
std::vector<std::uint8_t> encodeBmp(const PixelTable& table, const BmpOptions& options = {});

// Byte offset of the pixel data in a file from encodeBmp.
std::uint32_t pixelDataOffset(const std::vector<std::uint8_t>& file);

// Whole files as bytes. A path made from a UTF-8 name (fs::path of a
// std::u8string) reaches any name on Windows too.
void writeBinaryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBinaryFile(const std::filesystem::path& path);

}  // namespace cellpack::testing
