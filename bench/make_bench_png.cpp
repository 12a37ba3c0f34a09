// SPDX-License-Identifier: MIT
// Writes the full benchmark sheet as an 8-bit palette PNG and as an RGB PNG,
// the two forms drawing tools save most, with libpng's default compression.
//
//   make_bench_png PALETTE.png RGB.png [SEED]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench_sheet.h"

namespace {

using cellpack::bench::BenchPixels;

// libpng requires that an error handler never returns, so exiting here is what lets writePng go
// without setjmp and without checking each libpng call.
[[noreturn]] void onError(png_structp, png_const_charp message) {
    std::fprintf(stderr, "make_bench_png: %s\n", message);
    std::exit(1);
}

// Writes rows of `rowBytes` bytes each from `rows` (palette indexes or RGB
// triples) as a PNG of colour type `type`; libpng's errors end the program.
bool writePng(const char* path, const BenchPixels& sheet, int type,
              const std::vector<png_color>& palette, const std::vector<png_byte>& data,
              std::size_t rowBytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.width),
                 static_cast<png_uint_32>(sheet.height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before png_write_info, which writes it out ahead of the pixel rows.
    // For RGB the argument is ignored.
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // BenchPixels already keeps its top row first, the order PNG wants, so rows go out unflipped.
    for (std::int32_t y = 0; y < sheet.height; ++y)
        png_write_row(png, data.data() + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // libpng leaves the file open. Closing it flushes the last buffered bytes, so a full disk may
    // only show up here.
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cellpack::bench;
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_bench_png PALETTE.png RGB.png [SEED]\n");
        return 2;
    }
    const std::uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : kDefaultSeed;
    const BenchPixels sheet = drawBenchSheet(gridForFraction(1), seed);

    // Indexes are given out in order of first appearance, so the top left pixel's colour gets
    // index 0.
    std::map<std::uint32_t, png_byte> indexOf;
    std::vector<png_color> palette;
    std::vector<png_byte> indexes, rgb;
    indexes.reserve(sheet.pixels.size());
    rgb.reserve(sheet.pixels.size() * 3);
    for (std::uint32_t colour : sheet.pixels) {
        // An already known colour keeps its entry. A new one gets the palette's size before the
        // push below, which keeps map and palette in step.
        auto [at, added] = indexOf.emplace(colour, static_cast<png_byte>(palette.size()));
        if (added) {
            // An 8-bit index reaches 255 at most. A full palette is fine until a 257th colour
            // turns up, whose index would have wrapped to 0.
            if (palette.size() == 256) {
                std::fprintf(stderr, "make_bench_png: more than 256 colours\n");
                return 1;
            }
            // Red sits in the low byte: 0x00F0C080 becomes red 0x80, green 0xC0, blue 0xF0.
            palette.push_back({static_cast<png_byte>(colour), static_cast<png_byte>(colour >> 8),
                               static_cast<png_byte>(colour >> 16)});
        }
        indexes.push_back(at->second);
        rgb.insert(rgb.end(), {static_cast<png_byte>(colour), static_cast<png_byte>(colour >> 8),
                               static_cast<png_byte>(colour >> 16)});
    }
    const auto width = static_cast<std::size_t>(sheet.width);
    // Rows are packed without padding: at 4097 pixels wide, 4097 bytes of indexes or 12291 of RGB.
    // If the first file fails, the second isn't started.
    if (!writePng(argv[1], sheet, PNG_COLOR_TYPE_PALETTE, palette, indexes, width) ||
        !writePng(argv[2], sheet, PNG_COLOR_TYPE_RGB, palette, rgb, 3 * width)) {
        std::perror("make_bench_png");
        return 1;
    }
    std::printf("%s, %s: %d x %d pixels, %zu colours, seed %llu\n", argv[1], argv[2], sheet.width,
                sheet.height, palette.size(), static_cast<unsigned long long>(seed));
    return 0;
}
