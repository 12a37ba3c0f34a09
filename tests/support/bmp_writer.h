// A small BMP writer for test fixtures, so sheets can be written from pixel
// tables in the test code instead of being kept as opaque binary files.
#pragma once

#include <cstdint>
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

struct BmpOptions {
    int bitsPerPixel = 24;  // 1, 4 or 8 (palette built from the table's colours), 24, 32
    bool topDown = false;   // negative height, rows stored top row first
    std::uint32_t headerSize = 40;  // 40, 108 or 124
};

// The bytes of a BMP file showing `table`. Aborts the test program when the
// table has more colours than the palette of the chosen depth can hold.
std::vector<std::uint8_t> encodeBmp(const PixelTable& table, const BmpOptions& options = {});

void writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBinaryFile(const std::string& path);

}  // namespace cellpack::testing
