// SPDX-License-Identifier: MIT
#include "bmp_forms.h"

#include <cstdio>
#include <cstdlib>

namespace cellpack::testing {
namespace {

// Fields not passed here keep the defaults of BmpOptions. All-zero masks stand for "not given",
// and masksOf in the writer then supplies the usual layout for the depth.
BmpOptions form(int bits, std::uint32_t headerSize = 40,
                BmpCompression compression = BmpCompression::None,
                std::array<std::uint32_t, 4> masks = {}) {
    BmpOptions options;
    options.bitsPerPixel = bits;
    options.headerSize = headerSize;
    options.compression = compression;
    options.masks = masks;
    return options;
}

// Works on its own copy, so one expression can build a form and alter a single field. The change
// is a plain function pointer, so the lambdas passed in cannot capture anything.
BmpOptions with(BmpOptions options, void (*change)(BmpOptions&)) {
    change(options);
    return options;
}

// A full palette has 2^bits entries however few colours the table uses, and the 12-byte header
// switches the entries from four bytes to three, so the four forms put the pixels at different
// offsets.
void addPaletteForms(std::vector<BmpForm>& forms, int bits) {
    const std::string name = "pal" + std::to_string(bits);
    forms.push_back({name, form(bits)});
    forms.push_back(
        {name + " full palette", with(form(bits), [](BmpOptions& o) { o.fullPalette = true; })});
    forms.push_back({name + " OS/2 1.x", form(bits, 12)});
    forms.push_back({name + " OS/2 1.x full palette",
                     with(form(bits, 12), [](BmpOptions& o) { o.fullPalette = true; })});
}

}  // namespace

// A depth below minPaletteBits is left out because the writer aborts when a table has more colours
// than the depth can index. With 4, the list has pal4, pal8, RLE4 and RLE8 forms but no pal1 or
// pal2; above 8 it has no palette form.
std::vector<BmpForm> readableBmpForms(int minPaletteBits) {
    using C = BmpCompression;
    std::vector<BmpForm> forms;
    for (int bits : {1, 2, 4, 8})
        if (bits >= minPaletteBits) addPaletteForms(forms, bits);
    if (minPaletteBits <= 8) {
        forms.push_back({"pal8 top-down", with(form(8), [](BmpOptions& o) { o.topDown = true; })});
        forms.push_back(
            {"pal8 gap before pixels", with(form(8), [](BmpOptions& o) { o.gapBytes = 37; })});
        forms.push_back({"pal8 OS/2 2.x 16-byte header", form(8, 16)});
        forms.push_back({"pal8 OS/2 2.x 64-byte header", form(8, 64)});
        forms.push_back({"pal8 V4", form(8, 108)});
        forms.push_back({"pal8 V5", form(8, 124)});
        forms.push_back({"RLE8", form(8, 40, C::Rle8)});
        forms.push_back({"RLE8 leaving entry 0", with(form(8, 40, C::Rle8), [](BmpOptions& o) {
                             o.rleLeaveEntryZero = true;
                         })});
        forms.push_back({"RLE8 V5", form(8, 124, C::Rle8)});
    }
    // RLE4 holds 4-bit indexes, so it needs a table of at most 16 colours, a tighter limit than
    // that of the RLE8 forms above.
    if (minPaletteBits <= 4) {
        forms.push_back({"RLE4", form(4, 40, C::Rle4)});
        forms.push_back({"RLE4 leaving entry 0", with(form(4, 40, C::Rle4), [](BmpOptions& o) {
                             o.rleLeaveEntryZero = true;
                         })});
    }
    // No masks are given, so the pixels get the default 5-5-5 layout and the writer sets the spare
    // top bit.
    forms.push_back({"rgb16 5-5-5", form(16)});
    forms.push_back(
        {"rgb16 bit fields 5-6-5", form(16, 40, C::BitFields, {0xF800, 0x07E0, 0x001F, 0})});
    forms.push_back({"rgb16 alpha bit fields 4-4-4-4",
                     form(16, 40, C::AlphaBitFields, {0x0F00, 0x00F0, 0x000F, 0xF000})});
    // Masks are listed red, green, blue, alpha. Here green has the single bit 15, so a green value
    // of 128 or more becomes 1 and a smaller one 0.
    forms.push_back({"rgb16 V5 bit fields 1-5-5 unusual order",
                     form(16, 124, C::BitFields, {0x001F, 0x8000, 0x7C00, 0})});
    forms.push_back({"rgb24", form(24)});
    forms.push_back({"rgb24 top-down", with(form(24), [](BmpOptions& o) { o.topDown = true; })});
    forms.push_back({"rgb24 OS/2 1.x", form(24, 12)});
    forms.push_back({"rgb24 OS/2 2.x", form(24, 64)});
    forms.push_back({"rgb24 V4", form(24, 108)});
    forms.push_back(
        {"rgb24 V5 gap before pixels", with(form(24, 124), [](BmpOptions& o) { o.gapBytes = 5; })});
    forms.push_back({"rgb32", form(32)});
    forms.push_back({"rgb32 top-down", with(form(32), [](BmpOptions& o) { o.topDown = true; })});
    forms.push_back(
        {"rgb32 bit fields 8-8-8", form(32, 40, C::BitFields, {0xFF0000, 0xFF00, 0xFF, 0})});
    forms.push_back({"rgb32 bit fields x-b-g-r",
                     form(32, 40, C::BitFields, {0xFF000000, 0x00FF0000, 0x0000FF00, 0})});
    // Channels wider than eight bits are scaled, not shifted: 255 becomes 1023, all ten bits set.
    forms.push_back({"rgb32 bit fields 10-10-10",
                     form(32, 40, C::BitFields, {0x3FF00000, 0x000FFC00, 0x000003FF, 0})});
    forms.push_back({"rgb32 bit fields 20-4-8",
                     form(32, 40, C::BitFields, {0xFFFFF000, 0x00000F00, 0x000000FF, 0})});
    forms.push_back({"rgb32 alpha bit fields",
                     form(32, 40, C::AlphaBitFields, {0x0000FF00, 0x00FF0000, 0xFF000000, 0xFF})});
    forms.push_back(
        {"rgb32 52-byte header", form(32, 52, C::BitFields, {0xFF0000, 0xFF00, 0xFF, 0})});
    // The alpha mask lies inside this header, whereas the 40-byte alpha form stores it after the
    // header.
    forms.push_back(
        {"rgb32 56-byte header", form(32, 56, C::BitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000})});
    forms.push_back({"rgb32 V5 bit fields 2-10-10-10 alpha first",
                     form(32, 124, C::BitFields, {0x00000FFC, 0x003FF000, 0xFFC00000, 0x3})});
    return forms;
}

PixelTable purePatternTable(std::int32_t width, std::int32_t height, std::uint32_t colours) {
    // Zero would make the modulo below divide by zero, and more than eight would index past the
    // end of kPureColours.
    if (colours < 1 || colours > 8) {
        std::fprintf(stderr, "purePatternTable: %u colours, not 1 to 8\n", colours);
        std::abort();
    }
    PixelTable table{width, height, {}};
    // Pixels are appended row by row from the top. With 8 colours, x = 5 and y = 2 give 35 + 6 + 1
    // = 42, and 42 % 8 picks colour 2. The x / 4 term makes x = 3 and x = 4 share a colour, so
    // rows hold short runs as well as changes.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            table.pixels.push_back(
                kPureColours[static_cast<std::uint32_t>(x * 7 + y * 3 + x / 4) % colours]);
    return table;
}

}  // namespace cellpack::testing
