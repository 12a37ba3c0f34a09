// SPDX-License-Identifier: MIT
// The benchmark sheet: a grid of 255 x 255 cells, each holding a blobby,
// glyph-like drawing in the four key colours over a random part of the cell,
// with about a third of the drawing's pixels left as holes. A few cells are
// empty and a few pixels carry a colour outside the key. Everything follows
// from the seed, so every run of the benchmark sees the same sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cellpack::bench {

inline constexpr std::int32_t kCellSide = 255;
inline constexpr std::int32_t kFullColumns = 16;
inline constexpr std::int32_t kFullRows = 15;
inline constexpr std::uint64_t kDefaultSeed = 20261222;

struct BenchGrid {
    std::int32_t columns = kFullColumns;
    std::int32_t rows = kFullRows;
};

// Sheet size in pixels for a grid: one separator line per cell plus the last.
inline std::int32_t sheetWidth(const BenchGrid& grid) {
    return grid.columns * (kCellSide + 1) + 1;
}
inline std::int32_t sheetHeight(const BenchGrid& grid) {
    return grid.rows * (kCellSide + 1) + 1;
}
inline std::int64_t sheetPixels(const BenchGrid& grid) {
    return std::int64_t{sheetWidth(grid)} * sheetHeight(grid);
}

// The grid, no larger than the full one in either direction, whose pixel
// count is closest to 1/divisor of the full sheet's (divisor 1 gives the
// full 16 x 15 grid).
BenchGrid gridForFraction(std::int32_t divisor);

// Pixels, 0x00BBGGRR, top row first.
struct BenchPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

BenchPixels drawBenchSheet(const BenchGrid& grid, std::uint64_t seed);

// The sheet as smoothed edges leave it: 43 in 10,000 drawn pixels (about
// 0.3% of the boxes' pixels) turned to a grey between the key's greys, many
// distinct colours outside the key, scattered so that about a third of the
// boxes' rows hold one. The boxes stay as they were.
void sprinkleOffKeyShades(BenchPixels& sheet, std::uint64_t seed);

// The bytes of an uncompressed 24-bit bottom-up BMP file of the pixels.
std::vector<std::uint8_t> encodeBmp24(const BenchPixels& sheet);

// The same sheet as an uncompressed bottom-up BMP of `bits` 8 (a palette of
// the sheet's colours in the order they first appear, top row first) or 32
// (blue, green, red and an unused byte); empty when an 8-bit palette cannot
// hold the sheet's colours.
std::vector<std::uint8_t> encodeBmp(const BenchPixels& sheet, int bits);

}  // namespace cellpack::bench
