// As in the decoder, the function that calls libpng holds no object with a
// destructor, and the callbacks catch everything C++ could throw, so
// libpng's longjmp on an error passes over nothing that needs cleaning up.
#include "png/png_encoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace cellpack {
namespace {

// Turns a grid of palette indexes into the bytes of a PNG file in memory. encodePalettePng
// converts the colours, creates libpng's structures and passes them to writeImage; libpng hands
// back its output in pieces through onWrite, which appends them to the caller's vector. The
// callbacks leave the outcome in the shared WriteState, which is read once writeImage has
// returned.
struct WriteState {
    std::vector<std::uint8_t>* out = nullptr;
    bool outOfMemory = false;
    char error[256] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    // Copies at most 255 characters, so the last byte keeps the zero it was initialised with and
    // ends the text.
    std::strncpy(state->error, message, sizeof state->error - 1);
    png_longjmp(png, 1);
}

// A null handler would make libpng print its warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

// Returns before onWrite calls png_error, so the jump never starts inside a catch block.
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

// The bytes go to memory, but a null function would select libpng's default flush, which treats
// the io pointer as a FILE*.
void onFlush(png_structp) {}

bool writeImage(png_structp png, png_infop info, WriteState* state, const PaletteImage* image,
                const png_color* palette, int paletteSize) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, onWrite, onFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, paletteSize);
    png_write_info(png, info);
    // Widened before multiplying: with a width of 50,000, row 50,000 starts at index
    // 2,500,000,000, past the 32-bit signed range.
    for (std::int32_t y = 0; y < image->height; ++y)
        png_write_row(png, image->indexes.data() + static_cast<std::size_t>(y) *
                                                       static_cast<std::size_t>(image->width));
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

std::string encodePalettePng(const PaletteImage& image, std::vector<std::uint8_t>& out) {
    png_color palette[256] = {};
    const int paletteSize = static_cast<int>(std::min<std::size_t>(image.palette.size(), 256));
    for (int i = 0; i < paletteSize; ++i) {
        const COLORREF colour = image.palette[static_cast<std::size_t>(i)];
        // COLORREF keeps red in the low byte: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
        palette[i] = {static_cast<png_byte>(colour), static_cast<png_byte>(colour >> 8),
                      static_cast<png_byte>(colour >> 16)};
    }
    WriteState state;
    state.out = &out;
    // Declared after `state`, so it is destroyed first, while the pointer libpng holds to `state`
    // is still valid.
    WriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (structs.png == nullptr) throw std::bad_alloc();
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) throw std::bad_alloc();
    const bool written =
        writeImage(structs.png, structs.info, &state, &image, palette, paletteSize);
    // Tested before the result, since a failed append also ends writeImage with an error text.
    if (state.outOfMemory) throw std::bad_alloc();
    return written ? std::string() : std::string(state.error);
}

}  // namespace cellpack
