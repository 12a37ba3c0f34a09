// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Ends the test program instead of returning, which both the checks here and libpng's error
// callback count on.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "encodePng: %s\n", what);
    std::abort();
}

// Colours are 0x00BBGGRR, so shift 0 gives red, 8 green and 16 blue: channel(0x00112233, 8) is
// 0x22.
std::uint32_t channel(std::uint32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// An 8-bit channel value stored at `depth` bits.
std::uint32_t atDepth(std::uint32_t value, int depth) {
    // 257 is 0x0101, so the byte is repeated in both halves: 0x80 becomes 0x8080 and 255 becomes
    // 65535, full scale at both depths.
    if (depth == 16) return value * 257;
    const std::uint32_t top = (1u << depth) - 1;
    // Refuses levels that would need rounding. At depth 2, top is 3: 85 * 3 = 255 divides evenly
    // and gives 1, but 100 * 3 = 300 leaves 45 and aborts. At depth 8, top is 255 and each value
    // passes unchanged.
    if (value * top % 255 != 0) fail("gray level not exact at this depth");
    return value * top / 255;
}

void putSample(Bytes& row, std::uint32_t value, int depth) {
    // PNG stores 16-bit samples high byte first.
    if (depth == 16) row.push_back(static_cast<std::uint8_t>(value >> 8));
    row.push_back(static_cast<std::uint8_t>(value));
}

// A palette slot is the pair, so one colour used with two alphas takes two slots.
struct Entry {
    std::uint32_t colour;
    std::uint8_t alpha;
    bool operator==(const Entry&) const = default;
};

// Takes the row-major pixel index. A non-empty alpha list must have a value for each pixel, as the
// index is not checked.
std::uint8_t alphaAt(const PngOptions& options, std::size_t i) {
    return options.alpha.empty() ? 255 : options.alpha[i];
}

// Collects distinct pairs in order of first appearance. That order fixes the index rowOf stores
// for a pixel and the order in which PLTE and tRNS are filled, so the three must be changed
// together.
std::vector<Entry> paletteOf(const PixelTable& table, const PngOptions& options) {
    std::vector<Entry> palette;
    for (std::size_t i = 0; i < table.pixels.size(); ++i) {
        const Entry entry{table.pixels[i], alphaAt(options, i)};
        if (std::find(palette.begin(), palette.end(), entry) == palette.end())
            palette.push_back(entry);
    }
    // Depth 2 has room for 1 << 2 = 4 entries; a fifth distinct pair aborts.
    if (palette.size() > (std::size_t{1} << options.depth))
        fail("too many colours for the palette");
    return palette;
}

// One byte per sample at depths up to 8 (libpng packs them), two at 16.
Bytes rowOf(const PixelTable& table, const PngOptions& options, std::int32_t y,
            const std::vector<Entry>& palette) {
    Bytes row;
    const int d = options.depth;
    for (std::int32_t x = 0; x < table.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(table.width) +
                              static_cast<std::size_t>(x);
        const std::uint32_t c = table.pixels[i];
        const std::uint32_t a = alphaAt(options, i);
        switch (options.type) {
            case PngColourType::Palette: {
                const Entry entry{c, static_cast<std::uint8_t>(a)};
                // The search succeeds because paletteOf built the list from these same pairs; the
                // distance from the start is the sample value.
                row.push_back(static_cast<std::uint8_t>(
                    std::find(palette.begin(), palette.end(), entry) - palette.begin()));
                break;
            }
            case PngColourType::Gray:
            case PngColourType::GrayAlpha:
                // Gray takes the red channel alone; green and blue of the pixel are ignored.
                putSample(row, atDepth(channel(c, 0), d), d);
                if (options.type == PngColourType::GrayAlpha) putSample(row, atDepth(a, d), d);
                break;
            case PngColourType::Rgb:
            case PngColourType::Rgba:
                for (int shift : {0, 8, 16}) putSample(row, atDepth(channel(c, shift), d), d);
                if (options.type == PngColourType::Rgba) putSample(row, atDepth(a, d), d);
                break;
        }
    }
    return row;
}

int libpngType(PngColourType type) {
    switch (type) {
        case PngColourType::Gray:
            return PNG_COLOR_TYPE_GRAY;
        case PngColourType::Rgb:
            return PNG_COLOR_TYPE_RGB;
        case PngColourType::Palette:
            return PNG_COLOR_TYPE_PALETTE;
        case PngColourType::GrayAlpha:
            return PNG_COLOR_TYPE_GRAY_ALPHA;
        case PngColourType::Rgba:
            return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_RGB;
}

// libpng hands over the encoded file piece by piece. The io pointer is the vector that encodePng
// registered with png_set_write_fn.
void onWrite(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void onFlush(png_structp) {}

// libpng requires that an error handler does not return; this one aborts, so no setjmp is needed
// around the write calls.
[[noreturn]] void onError(png_structp, png_const_charp message) {
    fail(message);
}

void setTransparency(png_structp png, png_infop info, const PngOptions& options,
                     const std::vector<Entry>& palette) {
    if (options.type == PngColourType::Palette) {
        std::vector<png_byte> alphas;
        for (const Entry& entry : palette) alphas.push_back(entry.alpha);
        while (!alphas.empty() && alphas.back() == 255) alphas.pop_back();
        // PNG takes palette entries beyond the end of tRNS as opaque, so trailing 255s are
        // dropped: alphas 0, 255, 128, 255 are written as 0, 255, 128. A fully opaque palette gets
        // no tRNS chunk.
        if (!alphas.empty())
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        return;
    }
    if (!options.hasTransparentColour) return;
    const std::uint32_t c = options.transparentColour;
    // Gray and RGB fields are both filled, and libpng writes those that fit the colour type. All
    // three channels pass through atDepth, so each must be exact at the depth even for a gray
    // image.
    png_color_16 colour{};
    colour.gray = static_cast<png_uint_16>(atDepth(channel(c, 0), options.depth));
    colour.red = static_cast<png_uint_16>(atDepth(channel(c, 0), options.depth));
    colour.green = static_cast<png_uint_16>(atDepth(channel(c, 8), options.depth));
    colour.blue = static_cast<png_uint_16>(atDepth(channel(c, 16), options.depth));
    png_set_tRNS(png, info, nullptr, 0, &colour);
}

void writeAll(png_structp png, png_infop info, const PixelTable& table, const PngOptions& options,
              const std::vector<Entry>& palette, std::vector<png_bytep>& rows) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(table.width),
                 static_cast<png_uint_32>(table.height), options.depth, libpngType(options.type),
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (const Entry& entry : palette)
        colours.push_back({static_cast<png_byte>(channel(entry.colour, 0)),
                           static_cast<png_byte>(channel(entry.colour, 8)),
                           static_cast<png_byte>(channel(entry.colour, 16))});
    if (options.type == PngColourType::Palette)
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    setTransparency(png, info, options, palette);
    // Writes the chunks that come before the pixels, so the header, palette and transparency must
    // all be set by now.
    png_write_info(png, info);
    // rowOf leaves one byte per sample at these depths. Without packing, libpng would read those
    // bytes as already packed pixels.
    if (options.depth < 8) png_set_packing(png);
    // Rows are passed at full width for Adam7 too; libpng picks the pixels of each pass out of
    // them.
    png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
}

}  // namespace

// Builds the palette first, since rows store indexes into it, then all rows, and last hands libpng
// pointers to them.
Bytes encodePng(const PixelTable& table, const PngOptions& options) {
    const std::vector<Entry> palette =
        options.type == PngColourType::Palette ? paletteOf(table, options) : std::vector<Entry>{};
    std::vector<Bytes> rowBytes;
    for (std::int32_t y = 0; y < table.height; ++y)
        rowBytes.push_back(rowOf(table, options, y, palette));
    std::vector<png_bytep> rows;
    // These pointers lead into rowBytes, which must stay alive and unresized until writeAll is
    // done.
    for (Bytes& row : rowBytes) rows.push_back(row.data());

    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, onWrite, onFlush);
    // The error handler aborts, so libpng never jumps out of writeAll.
    writeAll(png, info, table, options, palette, rows);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<PngChunk> pngChunks(const Bytes& file) {
    std::vector<PngChunk> chunks;
    // The signature takes the first 8 bytes; it is skipped without being compared.
    std::size_t at = 8;
    // A chunk takes at least 12 bytes: length, type and CRC of 4 each. Fewer bytes left over end
    // the list.
    while (at + 12 <= file.size()) {
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) |
                                     (std::uint32_t{file[at + 1]} << 16) |
                                     (std::uint32_t{file[at + 2]} << 8) | file[at + 3];
        PngChunk chunk;
        chunk.offset = at;
        chunk.type.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        // A length that runs past the end of the file is cut to what is there, so a truncated file
        // still yields its last chunk.
        const std::size_t end = std::min(file.size(), at + 8 + length);
        chunk.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(end));
        chunks.push_back(chunk);
        // For an IHDR at 8 with length 13, the data is bytes 16 to 28 and the next chunk starts at
        // 33. The CRC is stepped over, neither checked nor kept.
        at += 12 + length;
    }
    return chunks;
}

// Length and CRC are computed from the chunk's present type and data, and its offset is ignored,
// so chunks from pngChunks can be edited, dropped or reordered first.
Bytes assemblePng(const std::vector<PngChunk>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    for (const PngChunk& chunk : chunks) {
        put32(static_cast<std::uint32_t>(chunk.data.size()));
        // The CRC covers type and data but not the length, so it starts here, after the length
        // field.
        const std::size_t typeAt = out.size();
        out.insert(out.end(), chunk.type.begin(), chunk.type.end());
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        put32(static_cast<std::uint32_t>(
            crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
    }
    return out;
}

}  // namespace cellpack::testing
