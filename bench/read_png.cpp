// SPDX-License-Identifier: MIT
// The reference for a PNG run's cost: reads every row of a PNG with libpng
// and does nothing else (no transforms, one row buffer).
//
//   read_png FILE.png
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// False when libpng stops with an error. The row buffer lives in main.
bool readRows(png_structp png, png_infop info, std::vector<png_byte>* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_read_update_info(png, info);
    row->resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row->data(), nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_png FILE.png\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    std::vector<png_byte> row;
    const bool read = readRows(png, info, &row);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read ? 0 : 1;
}
