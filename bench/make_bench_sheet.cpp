// SPDX-License-Identifier: MIT
// Writes the benchmark sheet as an uncompressed BMP file.
//
//   make_bench_sheet [--off-key] [--bits=24|32|8] OUT.bmp [DIVISOR [SEED]]
//
// --off-key turns about 0.3% of the drawn pixels into shades outside the
// key, as smoothed (antialiased) edges do.
// --bits chooses the pixel form: 24-bit (the default), 32-bit, or 8-bit
// with a palette of the sheet's colours.
// DIVISOR 1 (the default) gives the full 16 x 15 grid of 255 x 255 cells
// (4097 x 3841 pixels); 4 and 16 give the grids whose pixel counts come
// closest to a quarter and a sixteenth of it, and 240 the one-cell sheet.
// The grid and the sheet's size are printed on standard output.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_sheet.h"

namespace {

bool parseNumber(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cellpack::bench;
    bool offKey = false;
    int bits = 24;
    bool badOption = false;
    for (; argc > 1 && std::string(argv[1]).starts_with("--"); --argc, ++argv) {
        const std::string option = argv[1];
        if (option == "--off-key") {
            offKey = true;
        } else if (option == "--bits=24" || option == "--bits=32" || option == "--bits=8") {
            bits = std::atoi(option.c_str() + 7);
        } else {
            badOption = true;
        }
    }
    std::uint64_t divisor = 1;
    std::uint64_t seed = kDefaultSeed;
    if (badOption || argc < 2 || argc > 4 || (argc > 2 && !parseNumber(argv[2], divisor)) ||
        (argc > 3 && !parseNumber(argv[3], seed)) || divisor < 1 || divisor > 240) {
        std::fprintf(stderr,
                     "usage: make_bench_sheet [--off-key] [--bits=24|32|8] OUT.bmp "
                     "[DIVISOR 1..240 [SEED]]\n");
        return 2;
    }
    const BenchGrid grid = gridForFraction(static_cast<std::int32_t>(divisor));
    BenchPixels sheet = drawBenchSheet(grid, seed);
    if (offKey) sprinkleOffKeyShades(sheet, seed);
    const std::vector<std::uint8_t> bytes =
        bits == 24 ? encodeBmp24(sheet) : encodeBmp(sheet, bits);
    if (bytes.empty()) {
        std::fprintf(stderr, "make_bench_sheet: more colours than an 8-bit palette holds\n");
        return 1;
    }

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%s: %d x %d cells, %d x %d pixels, seed %llu\n", argv[1], grid.columns, grid.rows,
                sheetWidth(grid), sheetHeight(grid), static_cast<unsigned long long>(seed));
    return 0;
}
