// SPDX-License-Identifier: MIT
#include "bmp_writer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as BMP fields are stored. Bits above the sixteenth are dropped without a check.
void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so 0x11223344 becomes 44 33 22 11.
void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Blue, green, red: the byte order of BMP pixels and palette entries.
void putBgr(Bytes& out, std::uint32_t colour) {
    // Colours are held with red in the low byte, so 0x0000FF, pure red, is written as 00 00 FF.
    out.push_back(static_cast<std::uint8_t>(colour >> 16));
    out.push_back(static_cast<std::uint8_t>(colour >> 8));
    out.push_back(static_cast<std::uint8_t>(colour));
}

// Ends the whole test process, so callers have no error result to handle.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "encodeBmp: %s\n", what);
    std::abort();
}

// The compression must agree with bitsPerPixel, 8 for Rle8 and 4 for Rle4: the palette limit
// follows the depth, while the packing of indexes follows the compression.
bool isRle(const BmpOptions& options) {
    return options.compression == BmpCompression::Rle8 ||
           options.compression == BmpCompression::Rle4;
}

// Entries are in order of first appearance, so entry 0 is the colour of the top left pixel. Pixels
// red, white, red give red 0 and white 1.
std::vector<std::uint32_t> paletteOf(const PixelTable& table, const BmpOptions& options) {
    const int bits = options.bitsPerPixel;
    std::vector<std::uint32_t> palette;
    for (std::uint32_t colour : table.pixels)
        if (std::find(palette.begin(), palette.end(), colour) == palette.end())
            palette.push_back(colour);
    if (palette.size() > (std::size_t{1} << bits)) {
        std::fprintf(stderr, "test sheet has %zu colours, too many for %d bits\n", palette.size(),
                     bits);
        std::abort();
    }
    // The padding is black and comes last. Lookups take the first match, so it changes no pixel's
    // index.
    if (options.fullPalette) palette.resize(std::size_t{1} << bits, 0);
    return palette;
}

// The palette must come from the same table: a colour missing from it would get the index
// palette.size(), one past the last entry.
std::vector<unsigned> rowIndexes(const PixelTable& table, std::int32_t y,
                                 const std::vector<std::uint32_t>& palette) {
    std::vector<unsigned> indexes;
    for (std::int32_t x = 0; x < table.width; ++x)
        indexes.push_back(static_cast<unsigned>(
            std::find(palette.begin(), palette.end(), table.at(x, y)) - palette.begin()));
    return indexes;
}

// The order is red, green, blue, alpha. Masks count as given as soon as one of them is not zero.
std::array<std::uint32_t, 4> masksOf(const BmpOptions& options) {
    const std::array<std::uint32_t, 4> none{};
    if (options.masks != none) return options.masks;
    if (options.bitsPerPixel == 16) return {0x7C00, 0x03E0, 0x001F, 0};
    return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

// An 8-bit channel value rounded to the width of `mask`, in place.
std::uint32_t quantise(std::uint32_t value8, std::uint32_t mask) {
    // A zero mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined, so an
    // absent channel leaves here.
    if (mask == 0) return 0;
    // The mask must be one unbroken run of bits. Adding 127 before dividing rounds to the nearest
    // step: 200 under 0x03E0 gives (200 * 31 + 127) / 255 = 24, shifted left by 5 to 0x300. 0 and
    // 255 map exactly to 0 and the maximum.
    const std::uint64_t max = (std::uint64_t{1} << std::popcount(mask)) - 1;
    return static_cast<std::uint32_t>((value8 * max + 127) / 255) << std::countr_zero(mask);
}

// The alpha bits are all set, which makes each pixel opaque. The masks must not overlap, since the
// channels are joined with OR.
std::uint32_t maskedPixel(std::uint32_t colour, const std::array<std::uint32_t, 4>& masks) {
    return quantise(colour & 0xFF, masks[0]) | quantise((colour >> 8) & 0xFF, masks[1]) |
           quantise((colour >> 16) & 0xFF, masks[2]) | masks[3];
}

Bytes packRow(const PixelTable& table, std::int32_t y, const BmpOptions& options,
              const std::vector<std::uint32_t>& palette) {
    const int bits = options.bitsPerPixel;
    const bool plain = options.compression == BmpCompression::None;
    Bytes row;
    if (bits == 24 || (bits == 32 && plain)) {
        for (std::int32_t x = 0; x < table.width; ++x) {
            putBgr(row, table.at(x, y));
            if (bits == 32) row.push_back(0xA5);  // unused byte, must be ignored by readers
        }
    } else if (bits == 16 || bits == 32) {
        const std::array<std::uint32_t, 4> masks = masksOf(options);
        for (std::int32_t x = 0; x < table.width; ++x) {
            std::uint32_t value = maskedPixel(table.at(x, y), masks);
            if (bits == 16) {
                if (plain) value |= 0x8000;  // unused bit of 5-5-5 pixels
                put16(row, value);
            } else {
                put32(row, value);
            }
        }
    } else {
        // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, hence 3 bytes.
        row.assign((static_cast<std::size_t>(table.width) * static_cast<std::size_t>(bits) + 7) / 8,
                   0);
        const int perByte = 8 / bits;
        const std::vector<unsigned> indexes = rowIndexes(table, y, palette);
        for (std::int32_t x = 0; x < table.width; ++x) {
            // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0.
            const int shift = 8 - bits * (x % perByte + 1);
            row[static_cast<std::size_t>(x / perByte)] |=
                static_cast<std::uint8_t>(indexes[static_cast<std::size_t>(x)] << shift);
        }
    }
    // BMP rows fill a multiple of four bytes, so 5 pixels of 24 bits grow from 15 bytes to 16.
    row.resize((row.size() + 3) / 4 * 4, 0);
    return row;
}

// One row of an RLE stream; answers false when the row is left to a delta,
// an end of line or an end of bitmap as a whole.
class RleRowWriter {
public:
    RleRowWriter(Bytes& out, bool four, bool leaveZero)
        : out_(out), four_(four), leaveZero_(leaveZero) {}

    // Each pass codes a skip, a run or a literal stretch and moves x on by at least one pixel. For
    // 8-bit indexes 5 5 5 1 2 3 the output is 03 05, then 00 03 01 02 03 and a padding 00. The end
    // of line is left to encodeRle.
    void write(const std::vector<unsigned>& idx) {
        const std::size_t width = idx.size();
        std::size_t x = 0;
        while (x < width) {
            if (leaveZero_ && idx[x] == 0) {
                std::size_t end = x;
                while (end < width && idx[end] == 0) ++end;
                if (end == width) return;  // the end of line leaves the rest
                skip(end - x);
                x = end;
                continue;
            }
            // The count has to fit one byte, so 300 equal pixels become runs of 255 and 45.
            std::size_t run = 1;
            while (x + run < width && run < 255 && idx[x + run] == idx[x]) ++run;
            if (run >= 2) {
                encoded(run, idx[x]);
                x += run;
                continue;
            }
            // The stretch stops before two equal pixels, which the next pass codes as a run, and
            // before an entry 0 that is to be skipped.
            std::size_t end = x;
            while (end < width && end - x < 255 && !(end + 1 < width && idx[end] == idx[end + 1]) &&
                   !(leaveZero_ && idx[end] == 0))
                ++end;
            // After a zero byte, the values 0, 1 and 2 are escape codes and cannot be literal
            // counts. One or two pixels are therefore written as runs of one: 7 9 becomes 01 07 01
            // 09.
            if (end - x < 3) {
                for (; x < end; ++x) encoded(1, idx[x]);
            } else {
                absolute(idx, x, end);
                x = end;
            }
        }
    }

    // A delta moves at most 255 columns, so a gap of 600 takes three: 255, 255 and 90. The second
    // operand, 0, keeps the position on the same row.
    void skip(std::size_t count) {
        while (count > 0) {
            const std::size_t step = std::min<std::size_t>(count, 255);
            code(2);
            out_.push_back(static_cast<std::uint8_t>(step));
            out_.push_back(0);
            count -= step;
        }
    }
    // 0 ends a line, 1 ends the bitmap and 2 starts a delta, after which the caller must append
    // the two offsets, columns and then rows.
    void code(std::uint8_t value) {
        out_.push_back(0);
        out_.push_back(value);
    }

private:
    // An RLE4 run alternates between the two halves of its byte, so a single colour needs its
    // index in both: 9 becomes 0x99.
    void encoded(std::size_t count, unsigned index) {
        out_.push_back(static_cast<std::uint8_t>(count));
        out_.push_back(static_cast<std::uint8_t>(four_ ? (index << 4 | index) : index));
    }
    // The count is in pixels even for RLE4, where two share a byte, the first in the high half.
    // Indexes 1 2 3 4 5 give 00 05 12 34 50 and a padding 00.
    void absolute(const std::vector<unsigned>& idx, std::size_t from, std::size_t to) {
        out_.push_back(0);
        out_.push_back(static_cast<std::uint8_t>(to - from));
        const std::size_t start = out_.size();
        for (std::size_t i = from; i < to; ++i) {
            if (!four_) {
                out_.push_back(static_cast<std::uint8_t>(idx[i]));
            } else if ((i - from) % 2 == 0) {
                out_.push_back(static_cast<std::uint8_t>(idx[i] << 4));
            } else {
                out_.back() = static_cast<std::uint8_t>(out_.back() | idx[i]);
            }
        }
        // Literal data is padded to an even number of bytes, counted from its own start and not
        // from that of the stream.
        if ((out_.size() - start) % 2 != 0) out_.push_back(0);
    }

    Bytes& out_;
    bool four_;
    bool leaveZero_;
};

Bytes encodeRle(const PixelTable& table, const BmpOptions& options,
                const std::vector<std::uint32_t>& palette) {
    Bytes out;
    RleRowWriter writer(out, options.compression == BmpCompression::Rle4,
                        options.rleLeaveEntryZero);
    // Rows are gathered in file order first, because the loop below looks ahead to see whether
    // anything but entry 0 remains.
    std::vector<std::vector<unsigned>> rows;
    for (std::int32_t fileRow = 0; fileRow < table.height; ++fileRow) {
        const std::int32_t y = options.topDown ? fileRow : table.height - 1 - fileRow;
        rows.push_back(rowIndexes(table, y, palette));
    }
    const auto allZero = [](const std::vector<unsigned>& row) {
        return std::all_of(row.begin(), row.end(), [](unsigned i) { return i == 0; });
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (options.rleLeaveEntryZero &&
            std::all_of(rows.begin() + static_cast<std::ptrdiff_t>(r), rows.end(), allZero))
            break;  // the end of bitmap leaves the rest
        // The delta stands for the row and its end of line together. It relies on the column being
        // 0 already, which holds at the start and after an end of line.
        if (options.rleLeaveEntryZero && allZero(rows[r])) {
            // Down one row, staying at x = 0.
            writer.code(2);
            out.push_back(0);
            out.push_back(1);
            continue;
        }
        writer.write(rows[r]);
        if (r + 1 < rows.size()) writer.code(0);
    }
    writer.code(1);
    return out;
}

std::uint32_t compressionField(BmpCompression compression) {
    switch (compression) {
        case BmpCompression::None:
            return 0;
        case BmpCompression::Rle8:
            return 1;
        case BmpCompression::Rle4:
            return 2;
        case BmpCompression::BitFields:
            return 3;
        case BmpCompression::AlphaBitFields:
            return 6;
    }
    return 0;
}

// These headers continue with colour masks after the first 40 bytes. The 16- and 64-byte OS/2
// headers do not, so infoHeader writes no masks into them.
bool isWindowsHeader(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

Bytes infoHeader(const PixelTable& table, const BmpOptions& options, std::size_t paletteEntries,
                 std::size_t pixelBytes) {
    Bytes out;
    const auto bits = static_cast<std::uint32_t>(options.bitsPerPixel);
    // This header has 16-bit dimensions and no fields for compression, pixel size or palette
    // length.
    if (options.headerSize == 12) {
        put32(out, 12);
        put16(out, static_cast<std::uint32_t>(table.width));
        put16(out, static_cast<std::uint32_t>(table.height));
        put16(out, 1);
        put16(out, bits);
        return out;
    }
    const std::array<std::uint32_t, 4> masks = masksOf(options);
    put32(out, options.headerSize);
    put32(out, static_cast<std::uint32_t>(table.width));
    // A negative height marks rows stored from the top, so 3 rows are written as -3.
    put32(out, static_cast<std::uint32_t>(options.topDown ? -table.height : table.height));
    put16(out, 1);
    put16(out, bits);
    put32(out, compressionField(options.compression));
    put32(out, static_cast<std::uint32_t>(pixelBytes));
    put32(out, 2835);
    put32(out, 2835);
    // Zero means the full 2^bits entries, so a full palette is announced by leaving the count out.
    put32(out, options.fullPalette ? 0 : static_cast<std::uint32_t>(paletteEntries));
    put32(out, 0);
    if (isWindowsHeader(options.headerSize) && options.headerSize > 40)
        for (std::uint32_t mask : masks) put32(out, mask);
    out.resize(options.headerSize, 0);  // later fields left zero, or the header cut short
    const bool bitFields = options.compression == BmpCompression::BitFields ||
                           options.compression == BmpCompression::AlphaBitFields;
    // These masks lie behind the header, so they must be added after the resize above, which would
    // cut them off. They count in the returned size and so push the palette and pixels back by 12
    // or 16 bytes.
    if (options.headerSize == 40 && bitFields) {
        for (int i = 0; i < 3; ++i) put32(out, masks[static_cast<std::size_t>(i)]);
        if (options.compression == BmpCompression::AlphaBitFields) put32(out, masks[3]);
    }
    // A 52-byte header holds the colour masks; the alpha mask follows it.
    if (options.headerSize == 52 && options.compression == BmpCompression::AlphaBitFields)
        put32(out, masks[3]);
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodeBmp(const PixelTable& table, const BmpOptions& options) {
    const int bits = options.bitsPerPixel;
    if (options.headerSize == 12 && options.topDown) fail("OS/2 1.x headers cannot be top-down");
    const std::vector<std::uint32_t> palette =
        bits <= 8 ? paletteOf(table, options) : std::vector<std::uint32_t>{};

    Bytes pixels;
    if (isRle(options)) {
        pixels = encodeRle(table, options, palette);
    } else {
        for (std::int32_t fileRow = 0; fileRow < table.height; ++fileRow) {
            const std::int32_t y = options.topDown ? fileRow : table.height - 1 - fileRow;
            Bytes row = packRow(table, y, options, palette);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }

    // Built after the pixels because it records their size, which for RLE is known only once they
    // are encoded.
    const Bytes info = infoHeader(table, options, palette.size(), pixels.size());
    const std::size_t entrySize = options.headerSize == 12 ? 3 : 4;
    // 14 is the size of the file header. A 40-byte header with two colours and no gap gives 14 +
    // 40 + 8 = 62; the 12-byte one gives 14 + 12 + 6 = 32.
    const auto pixelOffset = static_cast<std::uint32_t>(
        14 + info.size() + palette.size() * entrySize + options.gapBytes);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + static_cast<std::uint32_t>(pixels.size()));
    put32(out, 0);
    put32(out, pixelOffset);
    out.insert(out.end(), info.begin(), info.end());
    for (std::uint32_t colour : palette) {
        putBgr(out, colour);
        if (entrySize == 4) out.push_back(0);
    }
    // The filler is not zero, so a reader that ignores the pixel offset and starts right after the
    // palette gets wrong pixels.
    out.resize(out.size() + options.gapBytes, 0xEE);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Reads back the field encodeBmp writes after the signature, file size and reserved bytes, low
// byte first. The file must hold at least 14 bytes.
std::uint32_t pixelDataOffset(const std::vector<std::uint8_t>& file) {
    return std::uint32_t{file[10]} | std::uint32_t{file[11]} << 8 | std::uint32_t{file[12]} << 16 |
           std::uint32_t{file[13]} << 24;
}

// Replaces whatever the file held; an empty vector leaves an empty file. Binary mode stops Windows
// from turning 0x0A bytes into two.
void writeBinaryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same result as an empty file.
std::vector<std::uint8_t> readBinaryFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace cellpack::testing
