// BMP decoding as a pipeline of small stages: read the headers, check them
// against what can be read and against the file's size, read the palette or
// the channel masks, then decode the pixels with the one row decoder (or the
// RLE walker) that the format calls for.
//
// Every limit is checked before the pixel grid is allocated: the pixel data
// must be all there (uncompressed) or check out whole (RLE, palette indexes)
// first, so a refused file costs at most a buffer the size of its own pixel
// data (an RLE stream, or a band of rows), never a pixel grid.
#include "bmp/bmp_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bmp/bmp_colours.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_rle.h"
#include "bmp/bmp_rows.h"
#include "image/byte_source.h"
#include "image/message_text.h"

namespace cellpack {
namespace {

using bmp::ImageLayout;
using bmp::PixelFormat;

// Every header form, its masks and a full palette fit in this many bytes.
constexpr std::size_t kHeaderWindow = 4096;
// Uncompressed pixel rows are read in bands of about this many bytes.
constexpr std::uint64_t kBandBytes = std::uint64_t{1} << 20;

BitmapResult failure(std::string message) {
    BitmapResult result;
    result.error = std::move(message);
    return result;
}

std::string readLayout(ByteSource& source, ImageLayout& layout) {
    if (std::string error = source.readStreamUpTo(kHeaderWindow); !error.empty()) return error;
    const std::size_t window =
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kHeaderWindow));
    const std::uint8_t* start = source.view(0, window);
    if (start == nullptr) return source.readError();
    bmp::ByteCursor in(start, window);
    bmp::BmpHeader header;
    if (std::string error = bmp::readBmpHeader(in, header); !error.empty()) return error;
    // A stream is taken only as far as this image can use; what follows is
    // ignored, as it is after the pixel data of a regular file.
    if (std::string error = source.readStreamUpTo(bmp::fileBytesUsedAtMost(header)); !error.empty())
        return error;
    return bmp::describeImage(header, source.size(), layout);
}

std::string readPalette(ByteSource& source, const ImageLayout& layout, bmp::Palette& palette) {
    if (layout.paletteCount == 0) return {};
    const std::size_t bytes = static_cast<std::size_t>(layout.paletteCount) *
                              static_cast<std::size_t>(layout.paletteEntrySize);
    const std::uint8_t* data = source.view(layout.paletteOffset, bytes);
    if (data == nullptr) return source.readError();
    palette = bmp::readPalette(data, layout.paletteCount, layout.paletteEntrySize);
    return {};
}

std::int32_t imageRow(const ImageLayout& layout, std::int32_t fileRow) {
    return layout.topDown ? fileRow : layout.height - 1 - fileRow;
}

// Calls visit(fileRow, bytes) for every stored row, reading bands of rows.
template <class Visit>
std::string forEachStoredRow(ByteSource& source, const ImageLayout& layout, Visit visit) {
    const std::uint64_t bandRows = std::max<std::uint64_t>(1, kBandBytes / layout.stride);
    for (std::int32_t first = 0; first < layout.height;) {
        const std::int32_t rows = static_cast<std::int32_t>(
            std::min<std::uint64_t>(bandRows, static_cast<std::uint64_t>(layout.height - first)));
        const std::uint64_t bytes =
            layout.stride * static_cast<std::uint64_t>(rows - 1) + layout.rowBytes;
        const std::uint8_t* band =
            source.view(layout.pixelOffset + layout.stride * static_cast<std::uint64_t>(first),
                        static_cast<std::size_t>(bytes));
        if (band == nullptr) return source.readError();
        for (std::int32_t r = 0; r < rows; ++r)
            if (std::string error =
                    visit(first + r, band + layout.stride * static_cast<std::uint64_t>(r));
                !error.empty())
                return error;
        first += rows;
    }
    return {};
}

// Only a palette shorter than the bit depth can index needs this pass.
std::string checkIndexes(ByteSource& source, const ImageLayout& layout, std::int32_t count) {
    if (count >= (1 << layout.bitCount)) return {};
    return forEachStoredRow(source, layout, [&](std::int32_t fileRow, const std::uint8_t* row) {
        unsigned index = 0;
        const std::int32_t x =
            bmp::findIndexBeyond(row, layout.width, layout.bitCount, count, index);
        if (x < 0) return std::string();
        return indexBeyondPalette(index, x, imageRow(layout, fileRow), count);
    });
}

void setSize(Bitmap& bitmap, const ImageLayout& layout) {
    bitmap.width = layout.width;
    bitmap.height = layout.height;
}

std::size_t pixelCount(const ImageLayout& layout) {
    return static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
}

std::string decodeUncompressed(ByteSource& source, const ImageLayout& layout,
                               const bmp::Palette& palette, Bitmap& bitmap, bmp::AlphaSeen& alpha) {
    if (layout.format == PixelFormat::indexed)
        if (std::string error = checkIndexes(source, layout, palette.count); !error.empty())
            return error;
    const bmp::ChannelSet channels = bmp::buildChannels(layout.masks);
    const bmp::RowDecoder decode = bmp::chooseRowDecoder(layout, channels);
    const bmp::RowContext context{&palette, &channels};
    // Every stored row overwrites its pixels, so the grid starts unfilled.
    setSize(bitmap, layout);
    bitmap.pixels.resize(pixelCount(layout));
    return forEachStoredRow(source, layout, [&](std::int32_t fileRow, const std::uint8_t* row) {
        COLORREF* out = bitmap.pixels.data() + static_cast<std::size_t>(imageRow(layout, fileRow)) *
                                                   static_cast<std::size_t>(layout.width);
        decode(row, layout.width, context, out);
        if (layout.alphaMask != 0)
            bmp::noteAlphaValues(row, layout.width, layout.bitCount, layout.alphaMask, alpha);
        return std::string();
    });
}

std::string decodeRle(ByteSource& source, const ImageLayout& layout, const bmp::Palette& palette,
                      Bitmap& bitmap) {
    const std::size_t size = static_cast<std::size_t>(layout.pixelBytes);
    const std::uint8_t* stream = source.view(layout.pixelOffset, size);
    if (stream == nullptr) return source.readError();
    if (std::string error = bmp::checkRleStream(stream, size, layout, palette); !error.empty())
        return error;
    // Pixels the stream leaves undefined keep palette entry 0.
    setSize(bitmap, layout);
    bitmap.pixels.assign(pixelCount(layout), palette.colours[0]);
    bmp::decodeRleStream(stream, size, layout, palette, bitmap);
    return {};
}

}  // namespace

BitmapResult decodeBmpSource(ByteSource& source) {
    ImageLayout layout;
    if (std::string error = readLayout(source, layout); !error.empty()) return failure(error);
    bmp::Palette palette;
    if (std::string error = readPalette(source, layout, palette); !error.empty())
        return failure(error);

    BitmapResult result;
    bmp::AlphaSeen alpha;
    const bool rle = layout.format == PixelFormat::rle8 || layout.format == PixelFormat::rle4;
    std::string error = rle ? decodeRle(source, layout, palette, result.bitmap)
                            : decodeUncompressed(source, layout, palette, result.bitmap, alpha);
    if (!error.empty()) return failure(error);
    result.ignoredAlpha = alpha.both();
    return result;
}

BitmapResult decodeBmp(const std::uint8_t* data, std::size_t size) {
    ByteSource source = ByteSource::fromMemory(data, size);
    return decodeBmpSource(source);
}

BitmapResult loadBmpFile(const char* path) {
    return decodeFileAt(path, decodeBmpSource);
}

BitmapResult readBmpFile(std::FILE* file) {
    return decodeOpenFile(file, decodeBmpSource);
}

}  // namespace cellpack
