// SPDX-License-Identifier: MIT
#include "decode/bmp/bmp_rle.h"

#include <algorithm>

#include "image/message_text.h"

namespace cellpack::bmp {
namespace {

// Code bytes after a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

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

// Checks palette indexes; writes nothing.
class IndexChecker {
public:
    IndexChecker(const Palette& palette, std::int32_t height, bool four)
        : palette_(palette), height_(height), four_(four) {}

    bool run(std::int32_t x, std::int32_t row, std::int32_t count, std::uint8_t value) {
        for (std::int32_t i = 0; i < std::min(count, four_ ? 2 : 1); ++i)
            if (!check(runIndex(value, i, four_), x + i, row)) return false;
        return true;
    }
    bool literal(std::int32_t x, std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
        for (std::int32_t i = 0; i < count; ++i)
            if (!check(literalIndex(bytes, i, four_), x + i, row)) return false;
        return true;
    }
    std::string error;

private:
    bool check(unsigned index, std::int32_t x, std::int32_t row) {
        if (index < static_cast<unsigned>(palette_.count)) return true;
        error = indexBeyondPalette(index, x, height_ - 1 - row, palette_.count);
        return false;
    }
    const Palette& palette_;
    std::int32_t height_;
    bool four_;
};

// Writes the colours of a checked stream.
class PixelWriter {
public:
    PixelWriter(const Palette& palette, Bitmap& bitmap, bool four)
        : colours_(palette.colours.data()), bitmap_(bitmap), four_(four) {}

    bool run(std::int32_t x, std::int32_t row, std::int32_t count, std::uint8_t value) {
        COLORREF* out = pixelAt(x, row);
        if (!four_) {
            std::fill(out, out + count, colours_[value]);
            return true;
        }
        const COLORREF pair[2] = {colours_[value >> 4], colours_[value & 0xF]};
        for (std::int32_t i = 0; i < count; ++i) out[i] = pair[i % 2];
        return true;
    }
    bool literal(std::int32_t x, std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
        COLORREF* out = pixelAt(x, row);
        for (std::int32_t i = 0; i < count; ++i) out[i] = colours_[literalIndex(bytes, i, four_)];
        return true;
    }
    std::string error;

private:
    COLORREF* pixelAt(std::int32_t x, std::int32_t row) {
        const std::int32_t y = bitmap_.height - 1 - row;
        return bitmap_.pixels.data() +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap_.width) +
               static_cast<std::size_t>(x);
    }
    const COLORREF* colours_;
    Bitmap& bitmap_;
    bool four_;
};

// The one walk over the stream that both passes share. `row` counts from the
// bottom of the image, as the stream stores it.
template <class Sink>
Status walkRle(const std::uint8_t* data, std::size_t size, const ImageLayout& layout, Sink& sink) {
    const bool four = layout.format == PixelFormat::Rle4;
    const std::int32_t width = layout.width;
    const std::int32_t height = layout.height;
    const auto pastLastRow = [] { return fail("RLE data goes past the last row of the image"); };

    std::size_t pos = 0;
    std::int32_t x = 0;
    std::int32_t row = 0;
    // Pixels a run places past the row's end are dropped, as other readers
    // do: some writers code the padded row, so the last run of a row whose
    // width is not a multiple of 4 reaches into the padding. The run's bytes
    // are still consumed, so the stream stays in step.
    const auto placed = [&](std::int32_t count) { return std::min(count, width - x); };
    for (;;) {
        if (size - pos < 2) {
            // A stream that stops once every row is done lacks only its end code.
            if (row >= height || (row == height - 1 && x == width)) return {};
            return fail("RLE data ends before its end-of-bitmap code (the file may be truncated)");
        }
        const std::uint8_t count = data[pos];
        const std::uint8_t code = data[pos + 1];
        pos += 2;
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
            if (size - pos < 2)
                return fail("RLE data ends inside a delta code (the file may be truncated)");
            const std::int32_t dx = data[pos];
            const std::int32_t dy = data[pos + 1];
            pos += 2;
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
            if (size - pos < bytes)
                return fail("RLE data ends inside an absolute run (the file may be truncated)");
            if (row >= height) return pastLastRow();
            const std::int32_t shown = placed(n);
            if (!sink.literal(x, row, shown, data + pos)) return fail(sink.error);
            x += shown;
            // Absolute runs are padded to a whole number of 16-bit words.
            pos = std::min(size, pos + (bytes + 1) / 2 * 2);
        }
    }
}

}  // namespace

Status checkRleStream(const std::uint8_t* data, std::size_t size, const ImageLayout& layout,
                      const Palette& palette) {
    IndexChecker checker(palette, layout.height, layout.format == PixelFormat::Rle4);
    return walkRle(data, size, layout, checker);
}

void decodeRleStream(const std::uint8_t* data, std::size_t size, const ImageLayout& layout,
                     const Palette& palette, Bitmap& bitmap) {
    PixelWriter writer(palette, bitmap, layout.format == PixelFormat::Rle4);
    // The stream was checked whole, so the walk cannot fail here.
    (void)walkRle(data, size, layout, writer);
}

}  // namespace cellpack::bmp
