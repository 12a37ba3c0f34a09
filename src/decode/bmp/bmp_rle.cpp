// SPDX-License-Identifier: MIT
#include "decode/bmp/bmp_rle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/byte_source.h"
#include "image/message_text.h"

namespace cellpack::bmp {
namespace {

// Code bytes after a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// Bytes of RLE data viewed at a time; the longest code, an absolute run of
// 255 pixels and its padding, takes 256.
constexpr std::size_t kPieceBytes = 65536;

// The RLE data as a window that moves forward over the source: the bytes
// from the walk's position are viewed a piece at a time, and a stream is
// let go of up to that position each time it is read on.
class RleBytes {
public:
    RleBytes(ByteSource& source, std::uint64_t start, std::uint64_t size)
        : source_(source), start_(start), size_(size) {}

    // Makes the next `count` bytes viewable at here(); false when the data
    // ends before them or the source cannot be read (then error() says why).
    bool need(std::size_t count) {
        if (pos_ <= viewed_ && count <= viewed_ - pos_) return true;
        return needAnother(count);
    }
    const std::string& error() const { return error_; }
    const std::uint8_t* here() const { return window_ + (pos_ - windowPos_); }
    // Moves on over `count` bytes that need() has made viewable.
    void take(std::size_t count) { pos_ += count; }
    // Moves on `count` bytes, no further than the data's end.
    void skip(std::uint64_t count) { pos_ = std::min(size_, pos_ + count); }

private:
    // The next piece, viewed once the window has too few bytes left.
    bool needAnother(std::size_t count) {
        if (Status read = refill(count); !read) {
            error_ = read.error();
            return false;
        }
        return count <= viewed_ - pos_;
    }
    Status refill(std::size_t count) {
        const std::uint64_t offset = start_ + pos_;
        std::uint64_t wanted = std::min<std::uint64_t>(std::max(count, kPieceBytes), size_ - pos_);
        source_.releaseBefore(offset);
        if (Status read = source_.readStreamUpTo(offset + wanted); !read) return read;
        // A stream may end before the most its image can use.
        wanted = std::min(wanted, source_.size() > offset ? source_.size() - offset : 0);
        if (wanted > 0) {
            Result<const std::uint8_t*> bytes =
                source_.view(offset, static_cast<std::size_t>(wanted));
            if (!bytes) return fail(bytes.error());
            window_ = *bytes;
        }
        windowPos_ = pos_;
        viewed_ = pos_ + wanted;
        return {};
    }

    ByteSource& source_;
    std::uint64_t start_;  // the data's offset in the file
    std::uint64_t size_;   // the most bytes of data there are
    std::uint64_t pos_ = 0;
    const std::uint8_t* window_ = nullptr;
    std::uint64_t windowPos_ = 0;  // the data's byte at window_[0]
    std::uint64_t viewed_ = 0;     // the end of the window
    std::string error_;
};

// The index of pixel i of a run: RLE8 pixels are whole bytes, RLE4 pixels
// nibbles, high nibble first.
inline unsigned literalIndex(const std::uint8_t* bytes, std::int32_t i, bool four) {
    if (!four) return bytes[i];
    const unsigned byte = bytes[i / 2];
    return (i % 2 == 0) ? byte >> 4 : byte & 0xF;
}

inline unsigned runIndex(std::uint8_t value, std::int32_t i, bool four) {
    if (!four) return value;
    return (i % 2 == 0) ? value >> 4 : value & 0xFu;
}

// Checks each run's palette indexes and writes its colours. Pixels are
// written in the stream's order, bottom row first, and those that runs
// pass over are filled with entry 0 just before the next run is written.
// The grid's size and the palette's length are kept in 64-bit fields, which
// the 32-bit colour stores cannot alias, so they stay in registers.
class PixelWriter {
public:
    PixelWriter(const Palette& palette, Bitmap& bitmap, bool four)
        : colours_(palette.colours.data()),
          count_(static_cast<std::uint64_t>(palette.count)),
          pixels_(bitmap.pixels.data()),
          width_(bitmap.width),
          height_(bitmap.height),
          four_(four) {}

    bool run(std::int32_t x, std::int32_t row, std::int32_t count, std::uint8_t value) {
        for (std::int32_t i = 0; i < std::min(count, four_ ? 2 : 1); ++i)
            if (!check(runIndex(value, i, four_), x + i, row)) return false;
        Colour* out = start(x, row, count);
        if (!four_) {
            std::fill(out, out + count, colours_[value]);
            return true;
        }
        const Colour pair[2] = {colours_[value >> 4], colours_[value & 0xF]};
        for (std::int32_t i = 0; i < count; ++i) out[i] = pair[i % 2];
        return true;
    }
    bool literal(std::int32_t x, std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
        for (std::int32_t i = 0; i < count; ++i)
            if (!check(literalIndex(bytes, i, four_), x + i, row)) return false;
        Colour* out = start(x, row, count);
        for (std::int32_t i = 0; i < count; ++i) out[i] = colours_[literalIndex(bytes, i, four_)];
        return true;
    }
    // Fills every pixel after the last run with entry 0.
    void finish() { fillUpTo(width_ * height_); }
    std::string error;

private:
    bool check(unsigned index, std::int32_t x, std::int32_t row) {
        if (index < count_) return true;
        error = indexBeyondPalette(index, x, static_cast<std::int32_t>(height_ - 1 - row),
                                   static_cast<std::int32_t>(count_));
        return false;
    }
    // The first of `count` pixels at (x, row), those before it filled.
    Colour* start(std::int32_t x, std::int32_t row, std::int32_t count) {
        const std::int64_t at = row * width_ + x;
        if (filled_ < at) fillUpTo(at);
        filled_ = at + count;
        return streamPixel(x, row);
    }
    // Fills the pixels from filled_ up to `end`, in stream order, row by row.
    void fillUpTo(std::int64_t end) {
        const Colour blank = colours_[0];
        while (filled_ < end) {
            const std::int64_t row = filled_ / width_;
            const std::int64_t stop = std::min(end, (row + 1) * width_);
            Colour* out = streamPixel(filled_ - row * width_, row);
            std::fill(out, out + (stop - filled_), blank);
            filled_ = stop;
        }
    }
    Colour* streamPixel(std::int64_t x, std::int64_t row) {
        return pixels_ + (height_ - 1 - row) * width_ + x;
    }
    const Colour* colours_;
    std::uint64_t count_;  // entries the palette gives
    Colour* pixels_;
    std::int64_t width_;
    std::int64_t height_;
    bool four_;
    std::int64_t filled_ = 0;  // pixels before this one, in stream order, are written
};

// The walk over the stream. `row` counts from the bottom of the image, as
// the stream stores it.
Status walkRle(RleBytes& data, const ImageLayout& layout, PixelWriter& sink) {
    const bool four = layout.format == PixelFormat::Rle4;
    const std::int32_t width = layout.width;
    const std::int32_t height = layout.height;
    const auto pastLastRow = [] { return fail("RLE data goes past the last row of the image"); };

    std::int32_t x = 0;
    std::int32_t row = 0;
    // Pixels a run places past the row's end are dropped, as other readers
    // do: some writers code the padded row, so the last run of a row whose
    // width is not a multiple of 4 reaches into the padding. The run's bytes
    // are still consumed, so the stream stays in step.
    const auto placed = [&](std::int32_t count) { return std::min(count, width - x); };
    for (;;) {
        if (!data.need(2)) {
            if (!data.error().empty()) return fail(data.error());
            // A stream that stops once every row is done lacks only its end code.
            if (row >= height || (row == height - 1 && x == width)) return {};
            return fail("RLE data ends before its end-of-bitmap code (the file may be truncated)");
        }
        const std::uint8_t count = data.here()[0];
        const std::uint8_t code = data.here()[1];
        data.take(2);
        if (count > 0) {
            if (row >= height) return pastLastRow();
            const std::int32_t shown = placed(count);
            if (!sink.run(x, row, shown, code)) return fail(sink.error);
            x += shown;
            continue;
        }
        if (code == kEndOfLine) {
            x = 0;
            if (++row > height) return pastLastRow();
        } else if (code == kEndOfBitmap) {
            return {};
        } else if (code == kDelta) {
            if (!data.need(2)) {
                if (!data.error().empty()) return fail(data.error());
                return fail("RLE data ends inside a delta code (the file may be truncated)");
            }
            const std::int32_t dx = data.here()[0];
            const std::int32_t dy = data.here()[1];
            data.take(2);
            if (dx > width - x)
                return fail("RLE delta at pixel " + pixelPosition(x, height - 1 - row) +
                            " moves past the end of its row");
            x += dx;
            row += dy;
            if (row > height || (row == height && x > 0)) return pastLastRow();
        } else {
            const std::int32_t n = code;
            const std::size_t bytes =
                four ? (static_cast<std::size_t>(n) + 1) / 2 : static_cast<std::size_t>(n);
            if (!data.need(bytes)) {
                if (!data.error().empty()) return fail(data.error());
                return fail("RLE data ends inside an absolute run (the file may be truncated)");
            }
            if (row >= height) return pastLastRow();
            const std::int32_t shown = placed(n);
            if (!sink.literal(x, row, shown, data.here())) return fail(sink.error);
            x += shown;
            // Absolute runs are padded to a whole number of 16-bit words.
            data.skip((bytes + 1) / 2 * 2);
        }
    }
}

}  // namespace

Status decodeRleStream(ByteSource& source, const ImageLayout& layout, const Palette& palette,
                       Bitmap& bitmap) {
    RleBytes data(source, layout.pixelOffset, layout.pixelBytes);
    PixelWriter writer(palette, bitmap, layout.format == PixelFormat::Rle4);
    if (Status walked = walkRle(data, layout, writer); !walked) return walked;
    writer.finish();
    return {};
}

}  // namespace cellpack::bmp
