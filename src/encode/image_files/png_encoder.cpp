// SPDX-License-Identifier: MIT
// As in the decoder, the function that calls libpng holds no object with a
// destructor, and the callbacks catch everything C++ could throw, so
// libpng's longjmp on an error passes over nothing that needs cleaning up.
#include "encode/image_files/png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace cellpack {
namespace {

struct WriteState {
    std::vector<std::uint8_t>* out = nullptr;
    bool outOfMemory = false;
    char error[256] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::strncpy(state->error, message, sizeof state->error - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool append(WriteState& state, const png_byte* data, std::size_t length) noexcept {
    try {
        state.out->insert(state.out->end(), data, data + length);
        return true;
    } catch (...) {
        state.outOfMemory = true;
        return false;
    }
}

void onWrite(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (!append(*state, data, length)) png_error(png, "out of memory");
}

void onFlush(png_structp) {}

// The chunks' own arrays, filled in before libpng is called.
struct Chunks {
    const png_color* palette = nullptr;
    const png_byte* alphas = nullptr;
    int paletteSize = 0;
    int alphaCount = 0;
    png_text* texts = nullptr;
    int textCount = 0;
};

bool writeImage(png_structp png, png_infop info, WriteState* state, const PngRows* image,
                PngEffort effort, const Chunks* chunks) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, onWrite, onFlush);
    const int paletteSize = chunks->paletteSize;
    const int type = paletteSize > 0 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0) png_set_PLTE(png, info, chunks->palette, paletteSize);
    if (chunks->alphaCount > 0)
        png_set_tRNS(png, info, chunks->alphas, chunks->alphaCount, nullptr);
    // Uncompressed text is written by png_write_info, before the first IDAT.
    if (chunks->textCount > 0) png_set_text(png, info, chunks->texts, chunks->textCount);
    if (effort == PngEffort::Fastest) {
        // Runs of one byte are what a picture of flat areas holds: zlib's
        // run-length strategy finds them faster than its level 1 and packs
        // them smaller. Palette rows are left unfiltered; RGBA rows are
        // filtered by the left neighbour, which turns a run of one colour
        // into a run of zeros.
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, PNG_FILTER_TYPE_BASE,
                       paletteSize > 0 ? PNG_FILTER_NONE : PNG_FILTER_SUB);
        // Larger blocks for zlib: fewer calls and IDAT chunks on a large picture.
        png_set_compression_buffer_size(png, std::size_t{1} << 20);
    }
    png_write_info(png, info);
    for (std::int32_t y = 0; y < image->height; ++y)
        png_write_row(png, image->pixels + static_cast<std::size_t>(y) * image->stride);
    png_write_end(png, info);
    return true;
}

// libpng's write and info structures, freed however the write ends.
struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    WriteStructs() = default;
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;
    ~WriteStructs() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

}  // namespace

Result<std::vector<std::uint8_t>> encodePngRows(const PngRows& image, PngEffort effort) {
    std::vector<std::uint8_t> out;
    // A first guess that spares most of the growing on a large picture.
    out.reserve(static_cast<std::size_t>(image.height) * image.stride / 8 + 1024);
    png_color palette[256] = {};
    png_byte alphas[256] = {};
    const int paletteSize = static_cast<int>(std::min<std::size_t>(image.palette.size(), 256));
    // tRNS holds the alphas up to the last entry that is not opaque.
    int alphaCount = 0;
    for (int i = 0; i < paletteSize; ++i) {
        const Colour colour = image.palette[static_cast<std::size_t>(i)];
        palette[i] = {static_cast<png_byte>(redOf(colour)), static_cast<png_byte>(greenOf(colour)),
                      static_cast<png_byte>(blueOf(colour))};
        alphas[i] = static_cast<png_byte>(alphaOf(colour));
        if (alphas[i] != 255) alphaCount = i + 1;
    }
    // libpng copies the texts; its structure asks for pointers it may write.
    std::vector<std::string> words;
    words.reserve(2 * image.texts.size());
    std::vector<png_text> texts(image.texts.size());
    for (std::size_t i = 0; i < image.texts.size(); ++i) {
        words.push_back(image.texts[i].keyword);
        words.push_back(image.texts[i].text);
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[i].key = words[2 * i].data();
        texts[i].text = words[2 * i + 1].data();
        texts[i].text_length = words[2 * i + 1].size();
    }
    const Chunks chunks{palette,    alphas,       paletteSize,
                        alphaCount, texts.data(), static_cast<int>(texts.size())};
    WriteState state;
    state.out = &out;
    WriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (structs.png == nullptr) throw std::bad_alloc();
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) throw std::bad_alloc();
    const bool written = writeImage(structs.png, structs.info, &state, &image, effort, &chunks);
    if (state.outOfMemory) throw std::bad_alloc();
    if (!written) return fail(state.error);
    return out;
}

Result<std::vector<std::uint8_t>> encodePalettePng(const PaletteImage& image) {
    PngRows rows;
    rows.width = image.width;
    rows.height = image.height;
    rows.palette = image.palette;
    rows.pixels = image.indexes.data();
    rows.stride = static_cast<std::size_t>(image.width);
    return encodePngRows(rows, PngEffort::Default);
}

}  // namespace cellpack
