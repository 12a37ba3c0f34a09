// SPDX-License-Identifier: MIT
// BMP decoding as a pipeline of small stages: read the headers, check them
// against what can be read and against the file's size, read the palette or
// the channel masks, then decode the pixels with the one row decoder (or the
// RLE walker) that the format calls for.
//
// Every limit that the headers and the palette allow is checked before the
// pixel grid is allocated and before any pixel data is read, from a file as
// from a stream. Uncompressed pixel data must then be all there, and a
// file's palette indexes check out, before the grid is allocated, so such a
// refused file costs a band of rows, never a pixel grid. RLE data is checked
// as it is decoded into the grid, a piece at a time, and the walk stops at
// the first wrong code: a refused RLE image costs at most the grid pages its
// runs have written, never a copy of its data.
#include "decode/bmp/bmp_decoder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "decode/bmp/bmp_colours.h"
#include "decode/bmp/bmp_header.h"
#include "decode/bmp/bmp_rle.h"
#include "decode/bmp/bmp_rows.h"
#include "image/byte_source.h"
#include "image/message_text.h"
#include "image/sheet_rows.h"

namespace cellpack {
namespace {

using bmp::ImageLayout;
using bmp::PixelFormat;

// Every header form, its masks and a full palette fit in this many bytes.
constexpr std::size_t kHeaderWindow = 4096;
// Uncompressed pixel rows are read in bands of about this many bytes.
constexpr std::uint64_t kBandBytes = std::uint64_t{1} << 20;

Result<bmp::BmpHeader> readHeader(ByteSource& source) {
    if (Status read = source.readStreamUpTo(kHeaderWindow); !read) return fail(read.error());
    const std::size_t window =
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kHeaderWindow));
    Result<const std::uint8_t*> start = source.view(0, window);
    if (!start) return fail(start.error());
    bmp::ByteCursor in(*start, window);
    return bmp::readBmpHeader(in);
}

Result<bmp::Palette> readPalette(ByteSource& source, const ImageLayout& layout) {
    if (layout.paletteCount == 0) return bmp::Palette{};
    const std::size_t bytes = static_cast<std::size_t>(layout.paletteCount) *
                              static_cast<std::size_t>(layout.paletteEntrySize);
    Result<const std::uint8_t*> data = source.view(layout.paletteOffset, bytes);
    if (!data) return fail(data.error());
    return bmp::readPalette(*data, layout.paletteCount, layout.paletteEntrySize);
}

// What the headers say, checked against the file's size, and the palette.
struct Layout {
    bmp::BmpHeader header;
    ImageLayout image;
    bmp::Palette palette;
    // Read from a stream, whose pixel data is checked and decoded as it
    // comes (see readLayout); false when it is all there first.
    bool streamed = false;
};

bool needsIndexCheck(const ImageLayout& image) {
    return image.format == PixelFormat::Indexed && image.paletteCount < (1 << image.bitCount);
}

bool isRle(const ImageLayout& image) {
    return image.format == PixelFormat::Rle8 || image.format == PixelFormat::Rle4;
}

// checkFileSize for a stream, whose size is only what has been read: it is
// read up to the pixel data, where a stream that ended is as long as a file
// would be, and checked there. RLE data must be long enough for its image,
// so that much is read next (a quarter of a megabyte at most); past it, the
// data is checked as it is decoded.
Status checkStreamSize(ByteSource& source, const bmp::BmpHeader& header, ImageLayout& image) {
    if (Status read = source.readStreamUpTo(image.pixelOffset); !read) return read;
    if (Status start = bmp::checkPixelStart(header, source.size(), image); !start) return start;
    const std::uint64_t used = bmp::fileBytesUsedAtMost(header);
    if (!isRle(image)) return bmp::checkPixelData(image, used);
    const std::uint64_t least = image.pixelOffset + bmp::rleBytesAtLeast(image);
    if (Status read = source.readStreamUpTo(least); !read) return read;
    if (Status data = bmp::checkPixelData(image, source.size()); !data) return data;
    image.pixelBytes = used - image.pixelOffset;
    return {};
}

// The palette lies in the header window, which a stream holds: it is taken
// before a stream is read on past the gap up to the pixel data, which is
// not held, and a palette that a stream cut short shows as the pixel offset
// past its end.
//
// A stream is read only as far as this image can use; what follows is
// ignored, as it is after the pixel data of a regular file. Every check that
// the headers and the palette allow is made once the stream reaches the
// pixel data, before a byte of it is read, so a stream is refused for them
// as soon as a file is. The pixel data is then decoded as the stream
// delivers it and let go, so that a pipe costs what a file does: an
// uncompressed image band by band, RLE data a piece at a time. Its size can
// then only be checked as the data comes: a stream that ends early is
// refused once it does, with the words a file of that size gets.
Result<Layout> readLayout(ByteSource& source) {
    Result<bmp::BmpHeader> header = readHeader(source);
    if (!header) return fail(header.error());
    Result<ImageLayout> image = bmp::describeImage(*header);
    if (!image) return fail(image.error());
    Result<bmp::Palette> palette = readPalette(source, *image);
    source.releaseBefore(image->pixelOffset);
    if (source.isStream()) {
        if (Status checked = checkStreamSize(source, *header, *image); !checked)
            return fail(checked.error());
    } else if (Status checked = bmp::checkFileSize(*header, source.size(), *image); !checked) {
        return fail(checked.error());
    }
    if (!palette) return fail(palette.error());
    return Layout{*header, *image, *palette, source.isStream()};
}

std::int32_t imageRow(const ImageLayout& layout, std::int32_t fileRow) {
    return layout.topDown ? fileRow : layout.height - 1 - fileRow;
}

// Why a stream that ended at `size` bytes, inside its pixel data, is
// refused: as a file of that size is.
Status cutShort(const Layout& layout, std::uint64_t size) {
    ImageLayout image = layout.image;
    if (Status checked = bmp::checkFileSize(layout.header, size, image); !checked) return checked;
    return fail("the file ends before the data it describes");
}

// Calls visit(fileRow, bytes) for every stored row, reading bands of rows,
// until a visit fails. With `lastPass` each band is let go once visited.
template <class Visit>
Status forEachStoredRow(ByteSource& source, const Layout& layout, bool lastPass, Visit visit) {
    const ImageLayout& image = layout.image;
    const std::uint64_t bandRows = std::max<std::uint64_t>(1, kBandBytes / image.stride);
    for (std::int32_t first = 0; first < image.height;) {
        const std::int32_t rows = static_cast<std::int32_t>(
            std::min<std::uint64_t>(bandRows, static_cast<std::uint64_t>(image.height - first)));
        const std::uint64_t offset =
            image.pixelOffset + image.stride * static_cast<std::uint64_t>(first);
        const std::uint64_t bytes =
            image.stride * static_cast<std::uint64_t>(rows - 1) + image.rowBytes;
        if (lastPass) source.releaseBefore(offset);
        if (Status read = source.readStreamUpTo(offset + bytes); !read) return read;
        if (layout.streamed && source.size() < offset + bytes)
            return cutShort(layout, source.size());
        Result<const std::uint8_t*> band = source.view(offset, static_cast<std::size_t>(bytes));
        if (!band) return fail(band.error());
        for (std::int32_t r = 0; r < rows; ++r)
            if (Status visited =
                    visit(first + r, *band + image.stride * static_cast<std::uint64_t>(r));
                !visited)
                return visited;
        first += rows;
    }
    return {};
}

// Only a palette shorter than the bit depth can index needs this pass.
Status checkIndexes(ByteSource& source, const Layout& layout) {
    const ImageLayout& image = layout.image;
    if (!needsIndexCheck(image)) return {};
    const std::int32_t count = layout.palette.count;
    return forEachStoredRow(
        source, layout, false, [&](std::int32_t fileRow, const std::uint8_t* row) -> Status {
            unsigned index = 0;
            const std::int32_t x =
                bmp::findIndexBeyond(row, image.width, image.bitCount, count, index);
            if (x < 0) return {};
            return fail(indexBeyondPalette(index, x, imageRow(image, fileRow), count));
        });
}

void setSize(Bitmap& bitmap, const ImageLayout& layout) {
    bitmap.width = layout.width;
    bitmap.height = layout.height;
}

std::size_t pixelCount(const ImageLayout& layout) {
    return static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
}

// A file's palette indexes are checked in a pass of their own, before the
// grid is allocated. A stream cannot be read twice, so each of its rows is
// checked as it comes, just before it is decoded; past a row that fails, the
// rest is still read, not decoded, so that a stream cut short is refused for
// that, as the file is.
Status decodeUncompressed(ByteSource& source, const Layout& layout, Bitmap& bitmap,
                          bmp::AlphaSeen& alpha) {
    if (!layout.streamed)
        if (Status checked = checkIndexes(source, layout); !checked) return checked;
    const ImageLayout& image = layout.image;
    const bool checkRows = layout.streamed && needsIndexCheck(image);
    const bmp::ChannelSet channels = bmp::buildChannels(image.masks);
    const bmp::RowDecoder decode = bmp::chooseRowDecoder(image, channels);
    const bmp::RowContext context{&layout.palette, &channels};
    // Every stored row overwrites its pixels, so the grid starts unfilled.
    setSize(bitmap, image);
    bitmap.pixels.resize(pixelCount(image));
    std::string refused;
    const Status read = forEachStoredRow(
        source, layout, true, [&](std::int32_t fileRow, const std::uint8_t* row) -> Status {
            if (!refused.empty()) return {};
            if (checkRows) {
                unsigned index = 0;
                const std::int32_t x = bmp::findIndexBeyond(row, image.width, image.bitCount,
                                                            layout.palette.count, index);
                if (x >= 0) {
                    refused = indexBeyondPalette(index, x, imageRow(image, fileRow),
                                                 layout.palette.count);
                    return {};
                }
            }
            Colour* out =
                bitmap.pixels.data() + static_cast<std::size_t>(imageRow(image, fileRow)) *
                                           static_cast<std::size_t>(image.width);
            decode(row, image.width, context, out);
            if (image.alphaMask != 0)
                bmp::noteAlphaValues(row, image.width, image.bitCount, image.alphaMask, alpha);
            return {};
        });
    if (!read) return read;
    if (!refused.empty()) return fail(refused);
    return {};
}

// The stream is checked as it is decoded, so the grid is allocated first;
// its pages are touched only as the pixels are written.
Status decodeRle(ByteSource& source, const ImageLayout& layout, const bmp::Palette& palette,
                 Bitmap& bitmap) {
    setSize(bitmap, layout);
    bitmap.pixels.resize(pixelCount(layout));
    return bmp::decodeRleStream(source, layout, palette, bitmap);
}

// The rows of an uncompressed file, a band at a time. A band of image rows
// lies together in the file, backwards in a bottom-up one, so it is one
// read; each of its rows is then decoded by the image's row decoder.
class BmpRows final : public SheetRows {
public:
    BmpRows(ByteSource& source, Layout layout)
        : source_(source),
          layout_(std::move(layout)),
          channels_(bmp::buildChannels(layout_.image.masks)),
          decode_(bmp::chooseRowDecoder(layout_.image, channels_)),
          decodeNotingAlpha_(bmp::chooseAlphaNotingDecoder(layout_.image)) {}

    std::int32_t width() const override { return layout_.image.width; }
    std::int32_t height() const override { return layout_.image.height; }

    Status readRows(std::int32_t first, std::int32_t end, Colour* out) override {
        return readColumns(first, end, 0, layout_.image.width, out);
    }

    Status readColumns(std::int32_t first, std::int32_t end, std::int32_t left, std::int32_t right,
                       Colour* out) override {
        const ImageLayout& image = layout_.image;
        const std::int32_t count = end - first;
        if (count <= 0) return {};
        const bool newBand = first != notedFirst_ || end != notedEnd_;
        if (newBand)
            if (Status finished = finishBandAlpha(); !finished) return finished;
        const BandPlace place = bandPlace(first, end);
        Result<const std::uint8_t*> band = source_.view(place.offset, place.bytes);
        if (!band) return fail(band.error());
        // The palette indexes are looked at once for each band, over its
        // whole rows; alpha over each run as it is decoded, while its bytes
        // are in the cache, and over the rest of the band's rows once the
        // pass moves on (finishBandAlpha).
        if (newBand) startBand(first, end, *band, place.firstStored);
        const bool noteAlpha = image.alphaMask != 0 && !alpha_.both();
        const bmp::RowContext context{&layout_.palette, &channels_, &alpha_};
        const std::size_t run = static_cast<std::size_t>(right - left);
        for (std::int32_t r = 0; r < count; ++r) {
            const std::uint8_t* row = *band + image.stride * static_cast<std::uint64_t>(r);
            const std::int32_t y = imageRow(image, place.firstStored + r);
            Colour* to = out + static_cast<std::size_t>(y - first) * run;
            if (noteAlpha && decodeNotingAlpha_ != nullptr) {
                decodeNotingAlpha_(row + static_cast<std::size_t>(left) * 4, right - left, context,
                                   to);
                continue;
            }
            decodeRun(row, left, right, to);
            if (noteAlpha) noteRunAlpha(row, left, right);
        }
        if (noteAlpha)
            std::fill(alphaNoted_.begin() + left, alphaNoted_.begin() + right, std::uint8_t{1});
        return {};
    }

    // Each row's bytes up to pixel x, decoded as a row that ends there.
    Status readColumn(std::int32_t x, std::int32_t first, std::int32_t end, Colour* out) override {
        const ImageLayout& image = layout_.image;
        const std::uint64_t bytes =
            (static_cast<std::uint64_t>(x + 1) * static_cast<std::uint64_t>(image.bitCount) + 7) /
            8;
        pixels_.resize(static_cast<std::size_t>(x) + 1);
        const bmp::RowContext context{&layout_.palette, &channels_};
        for (std::int32_t y = first; y < end; ++y) {
            const std::uint64_t offset =
                image.pixelOffset + image.stride * static_cast<std::uint64_t>(imageRow(image, y));
            Result<const std::uint8_t*> row = source_.view(offset, static_cast<std::size_t>(bytes));
            if (!row) return fail(row.error());
            decode_(*row, x + 1, context, pixels_.data());
            out[y - first] = pixels_[static_cast<std::size_t>(x)];
        }
        return {};
    }

    std::vector<DecoderWarning> warnings() override {
        std::vector<DecoderWarning> found;
        // The last band's columns that no run read are looked at here; a
        // read that fails now leaves them out, as a band never read would.
        (void)finishBandAlpha();
        if (alpha_.both()) found.emplace_back(std::in_place_type<IgnoredAlpha>);
        return found;
    }

    Status refusal() const override {
        if (beyond_.fileRow < 0) return {};
        const ImageLayout& image = layout_.image;
        return fail(indexBeyondPalette(beyond_.index, beyond_.x, imageRow(image, beyond_.fileRow),
                                       layout_.palette.count));
    }

private:
    // Where rows [first, end) lie in the file: one range, from the stored
    // row `firstStored` on.
    struct BandPlace {
        std::int32_t firstStored = 0;
        std::uint64_t offset = 0;
        std::size_t bytes = 0;
    };

    BandPlace bandPlace(std::int32_t first, std::int32_t end) const {
        const ImageLayout& image = layout_.image;
        BandPlace place;
        place.firstStored = image.topDown ? first : image.height - end;
        place.offset =
            image.pixelOffset + image.stride * static_cast<std::uint64_t>(place.firstStored);
        place.bytes = static_cast<std::size_t>(
            image.stride * static_cast<std::uint64_t>(end - first - 1) + image.rowBytes);
        return place;
    }

    void startBand(std::int32_t first, std::int32_t end, const std::uint8_t* band,
                   std::int32_t firstStored) {
        notedFirst_ = first;
        notedEnd_ = end;
        if (needsIndexCheck(layout_.image)) checkBandIndexes(band, firstStored, end - first);
        if (layout_.image.alphaMask != 0)
            alphaNoted_.assign(static_cast<std::size_t>(layout_.image.width), 0);
    }

    // The alpha bits of pixels left to right - 1 of a stored row of 16- or
    // 32-bit pixels, whose bytes start on a byte.
    void noteRunAlpha(const std::uint8_t* row, std::int32_t left, std::int32_t right) {
        const ImageLayout& image = layout_.image;
        const std::size_t start =
            static_cast<std::size_t>(left) * static_cast<std::size_t>(image.bitCount / 8);
        bmp::noteAlphaValues(row + start, right - left, image.bitCount, image.alphaMask, alpha_);
    }

    // The columns of the current band that no run read, looked at for
    // alpha over the band's rows, as the whole-sheet decoder looks at every
    // pixel. The pass reads nearly every column with a cell or a check, so
    // this is a few columns. The band is viewed again: still held, unless
    // a single column was read for column 0 since.
    Status finishBandAlpha() {
        const ImageLayout& image = layout_.image;
        if (image.alphaMask == 0 || notedFirst_ < 0 || alpha_.both()) return {};
        const std::int32_t first = notedFirst_;
        const std::int32_t end = notedEnd_;
        notedFirst_ = notedEnd_ = -1;
        const auto isNoted = [](std::uint8_t noted) { return noted != 0; };
        if (std::all_of(alphaNoted_.begin(), alphaNoted_.end(), isNoted)) return {};
        const BandPlace place = bandPlace(first, end);
        Result<const std::uint8_t*> band = source_.view(place.offset, place.bytes);
        if (!band) return fail(band.error());
        const auto begin = alphaNoted_.begin();
        for (auto left = std::find(begin, alphaNoted_.end(), 0); left != alphaNoted_.end();) {
            const auto right = std::find_if(left, alphaNoted_.end(), isNoted);
            for (std::int32_t r = 0; r < end - first; ++r)
                noteRunAlpha(*band + image.stride * static_cast<std::uint64_t>(r),
                             static_cast<std::int32_t>(left - begin),
                             static_cast<std::int32_t>(right - begin));
            left = std::find(right, alphaNoted_.end(), 0);
        }
        return {};
    }

    // The stored rows from `firstStored` on, `count` of them from `band`,
    // looked at for an index beyond the palette; the whole-sheet decoder
    // names the first such pixel in file order, so the one kept is the
    // first of the earliest stored row.
    void checkBandIndexes(const std::uint8_t* band, std::int32_t firstStored, std::int32_t count) {
        const ImageLayout& image = layout_.image;
        for (std::int32_t r = 0; r < count; ++r) {
            const std::int32_t fileRow = firstStored + r;
            if (beyond_.fileRow >= 0 && fileRow >= beyond_.fileRow) break;
            unsigned index = 0;
            const std::int32_t x =
                bmp::findIndexBeyond(band + image.stride * static_cast<std::uint64_t>(r),
                                     image.width, image.bitCount, layout_.palette.count, index);
            if (x < 0) continue;
            beyond_ = {fileRow, x, index};
            break;
        }
    }

    // Pixels left to right - 1 of a stored row. A run that starts inside a
    // byte (pixels of fewer than 8 bits) is decoded from the row's start.
    void decodeRun(const std::uint8_t* row, std::int32_t left, std::int32_t right, Colour* out) {
        const ImageLayout& image = layout_.image;
        const bmp::RowContext context{&layout_.palette, &channels_};
        const std::uint64_t bit =
            static_cast<std::uint64_t>(left) * static_cast<std::uint64_t>(image.bitCount);
        if (bit % 8 == 0) {
            decode_(row + bit / 8, right - left, context, out);
            return;
        }
        pixels_.resize(static_cast<std::size_t>(right));
        decode_(row, right, context, pixels_.data());
        std::copy(pixels_.begin() + left, pixels_.begin() + right, out);
    }

    ByteSource& source_;
    Layout layout_;
    bmp::ChannelSet channels_;
    bmp::RowDecoder decode_;
    bmp::RowDecoder decodeNotingAlpha_;  // none for most formats
    bmp::AlphaSeen alpha_;
    // The first pixel of an index beyond the palette found so far, by its
    // stored row; none while fileRow is -1.
    struct IndexBeyond {
        std::int32_t fileRow = -1;
        std::int32_t x = 0;
        unsigned index = 0;
    } beyond_;
    std::int32_t notedFirst_ = -1;  // the rows of the current band, -1 before the first
    std::int32_t notedEnd_ = -1;
    // For each column, whether a run of the current band read it with its
    // alpha looked at; only for pixels with alpha bits.
    std::vector<std::uint8_t> alphaNoted_;
    std::vector<Colour> pixels_;
};

}  // namespace

Result<std::unique_ptr<SheetRows>> openBmpRows(ByteSource& source) {
    if (source.isStream()) return std::unique_ptr<SheetRows>{};
    Result<Layout> layout = readLayout(source);
    if (!layout) return fail(layout.error());
    if (isRle(layout->image)) return std::unique_ptr<SheetRows>{};
    // The palette indexes are checked as the bands are read (refusal), not
    // in a pass of their own over the whole file first.
    return std::unique_ptr<SheetRows>(std::make_unique<BmpRows>(source, std::move(*layout)));
}

Result<DecodedSheet> decodeBmpSource(ByteSource& source) {
    Result<Layout> layout = readLayout(source);
    if (!layout) return fail(layout.error());
    const ImageLayout& image = layout->image;

    DecodedSheet sheet;
    bmp::AlphaSeen alpha;
    const Status decoded = isRle(image) ? decodeRle(source, image, layout->palette, sheet.bitmap)
                                        : decodeUncompressed(source, *layout, sheet.bitmap, alpha);
    if (!decoded) return fail(decoded.error());
    // Built in place: GCC 12 takes the move of a temporary variant for a read
    // of its string alternative (-Wmaybe-uninitialized).
    if (alpha.both()) sheet.warnings.emplace_back(std::in_place_type<IgnoredAlpha>);
    return sheet;
}

Result<DecodedSheet> decodeBmp(const std::uint8_t* data, std::size_t size) {
    ByteSource source = ByteSource::fromMemory(data, size);
    return decodeBmpSource(source);
}

Result<DecodedSheet> loadBmpFile(const char* path) {
    return decodeFileAt(path, decodeBmpSource);
}

Result<DecodedSheet> readBmpFile(std::FILE* file) {
    return decodeOpenFile(file, decodeBmpSource);
}

}  // namespace cellpack
