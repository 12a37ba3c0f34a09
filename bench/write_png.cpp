// SPDX-License-Identifier: MIT
// The reference for the annotated picture's cost: reads a PNG's rows into
// memory, then times libpng alone writing them again as a PNG in memory,
// through the same writer and settings as the picture (encodePngRows,
// PngEffort::Fastest), then at libpng's default settings. Given the
// picture that annotate_sheet wrote, it times what writing that very
// picture costs, without the drawing.
//
//   write_png PICTURE.png [RUNS]
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "encode/image_files/png_encoder.h"

namespace {

struct Picture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int type = 0;
    std::vector<png_color> palette;
    std::size_t rowBytes = 0;
    std::vector<png_byte> pixels;
};

// False when libpng stops with an error. 8-bit palette or RGBA pictures
// only, as the annotated picture is.
bool readPicture(png_structp png, png_infop info, Picture* picture) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    picture->width = png_get_image_width(png, info);
    picture->height = png_get_image_height(png, info);
    picture->type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 ||
        (picture->type != PNG_COLOR_TYPE_PALETTE && picture->type != PNG_COLOR_TYPE_RGB_ALPHA))
        return false;
    if (picture->type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        picture->palette.assign(colours, colours + count);
    }
    picture->rowBytes = png_get_rowbytes(png, info);
    picture->pixels.resize(picture->rowBytes * picture->height);
    for (png_uint_32 y = 0; y < picture->height; ++y)
        png_read_row(png, picture->pixels.data() + y * picture->rowBytes, nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: write_png PICTURE.png [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop readInfo = png_create_info_struct(reader);
    png_init_io(reader, file);
    Picture picture;
    const bool read = readPicture(reader, readInfo, &picture);
    png_destroy_read_struct(&reader, &readInfo, nullptr);
    std::fclose(file);
    if (!read) {
        std::fprintf(stderr, "write_png: %s: not an 8-bit palette or RGBA PNG\n", argv[1]);
        return 1;
    }

    cellpack::PngRows rows;
    rows.width = static_cast<std::int32_t>(picture.width);
    rows.height = static_cast<std::int32_t>(picture.height);
    for (const png_color& colour : picture.palette)
        rows.palette.push_back(
            static_cast<cellpack::Colour>(colour.red | colour.green << 8 | colour.blue << 16));
    rows.pixels = picture.pixels.data();
    rows.stride = picture.rowBytes;
    for (const cellpack::PngEffort effort :
         {cellpack::PngEffort::Fastest, cellpack::PngEffort::Default}) {
        std::vector<double> times;
        std::size_t size = 0;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const cellpack::Result<std::vector<std::uint8_t>> png =
                cellpack::encodePngRows(rows, effort);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (!png) {
                std::fprintf(stderr, "write_png: %s\n", png.error().c_str());
                return 1;
            }
            size = png->size();
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "libpng writing %s (%u x %u, %s) at %s: fastest %.1f ms, median %.1f ms of "
            "%d, %zu bytes\n",
            argv[1], picture.width, picture.height,
            picture.type == PNG_COLOR_TYPE_PALETTE ? "palette" : "RGBA",
            effort == cellpack::PngEffort::Fastest ? "the picture's settings"
                                                   : "libpng's default settings",
            times.front(), times[times.size() / 2], runs, size);
    }
    return 0;
}
