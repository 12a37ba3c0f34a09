// BMP decoding: headers, palette, then one row decoder per pixel format.
//
// Every read of the file goes through ByteCursor, which refuses to move past
// the end, so a truncated or lying file cannot make the decoder read outside
// the bytes it was given. Every size limit is checked before the pixel grid
// is allocated.
#include "bitmap/bmp_decoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace cellpack {
namespace {

// Turns the bytes of an uncompressed BMP with 1, 4, 8, 24 or 32 bits per pixel into a grid of
// COLORREF values, top row first. loadBmpFile reads the whole file into memory and hands it to
// decodeBmp, which runs readHeaders, validateHeader and readPalette in turn and then decodes row
// by row. That order matters: the palette size and the row arithmetic rely on a bit count and
// dimensions that validateHeader has accepted. The helpers that can fail return a string, empty on
// success, and decodeBmp wraps a non-empty one in a failed result.
constexpr std::int64_t kMaxSide = 65535;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// Little-endian reader over bytes it does not own, so the buffer must outlive it. u16() and u32()
// do not check the range themselves: callers ask has() first, which also keeps offset_ from
// passing size_.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Comparing with what is left avoids the overflow that offset_ + count could have; it needs
    // offset_ <= size_.
    bool has(std::size_t count) const { return count <= size_ - offset_; }
    std::size_t offset() const { return offset_; }
    std::size_t size() const { return size_; }
    // A target past the end stops at the end, where has() refuses any further byte.
    void seek(std::size_t offset) { offset_ = offset <= size_ ? offset : size_; }
    const std::uint8_t* here() const { return data_ + offset_; }

    std::uint16_t u16() {
        std::uint16_t v = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
        offset_ += 2;
        return v;
    }
    std::uint32_t u32() {
        std::uint32_t v = static_cast<std::uint32_t>(data_[offset_]) |
                          static_cast<std::uint32_t>(data_[offset_ + 1]) << 8 |
                          static_cast<std::uint32_t>(data_[offset_ + 2]) << 16 |
                          static_cast<std::uint32_t>(data_[offset_ + 3]) << 24;
        offset_ += 4;
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top-down
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t paletteSize = 0;
};

// The bitmap stays as default-constructed, so no partly decoded pixels leave with an error.
BitmapResult failure(std::string message) {
    BitmapResult result;
    result.error = std::move(message);
    return result;
}

std::string readHeaders(ByteCursor& in, BmpHeader& header) {
    // Covers the 14-byte file header and the 4-byte size field that opens the next header, which
    // are read below without another check.
    if (!in.has(18)) return "file too short for a BMP header";
    // 'B' (0x42) comes first in the file and so lands in the low byte.
    if (in.u16() != 0x4D42) return "not a BMP file (no 'BM' signature)";
    in.u32();  // file size: describes the file, not trusted
    in.u32();  // reserved
    header.pixelOffset = in.u32();
    header.headerSize = in.u32();
    if (header.headerSize != 40 && header.headerSize != 108 && header.headerSize != 124)
        return "unsupported BMP header size " + std::to_string(header.headerSize);
    // The size field counts its own 4 bytes, which are already read. The sizes accepted above keep
    // the subtraction from wrapping.
    if (!in.has(header.headerSize - 4)) return "file ends inside the BMP header";
    std::size_t headerStart = in.offset() - 4;
    header.width = static_cast<std::int32_t>(in.u32());
    header.height = static_cast<std::int32_t>(in.u32());
    header.planes = in.u16();
    header.bitCount = in.u16();
    header.compression = in.u32();
    in.u32();  // image size
    in.u32();  // horizontal resolution
    in.u32();  // vertical resolution
    header.paletteSize = in.u32();
    // Skips the header fields not read here, so that the cursor stands where a palette would
    // start: 14 + 40 = 54 for the shortest header, 14 + 124 = 138 for the longest.
    in.seek(headerStart + header.headerSize);
    return {};
}

std::string validateHeader(const BmpHeader& header) {
    if (header.planes != 1) return "planes field is " + std::to_string(header.planes) + ", not 1";
    if (header.compression != 0)
        return "unsupported compression " + std::to_string(header.compression);
    switch (header.bitCount) {
        case 1: case 4: case 8: case 24: case 32: break;
        default: return "unsupported bit count " + std::to_string(header.bitCount);
    }
    if (header.width <= 0) return "image width " + std::to_string(header.width) + " is not positive";
    if (header.height == 0) return "image height is 0";
    // Widened before negating, because -2^31 has no positive counterpart in 32 bits.
    std::int64_t height = header.height < 0 ? -std::int64_t{header.height} : header.height;
    if (header.width > kMaxSide || height > kMaxSide)
        return "image of " + std::to_string(header.width) + " x " + std::to_string(height) +
               " pixels is larger than 65535 on a side";
    // Two sides within the limit can still multiply past 32 bits, hence the 64-bit product. 65535
    // x 4096 = 268431360 passes, 65535 x 4097 does not.
    if (std::int64_t{header.width} * height > kMaxPixels)
        return "image of " + std::to_string(header.width) + " x " + std::to_string(height) +
               " pixels has more than 2^28 pixels";
    return {};
}

std::string readPalette(ByteCursor& in, const BmpHeader& header, std::vector<COLORREF>& palette) {
    if (header.bitCount > 8) return {};
    std::uint32_t fullSize = 1u << header.bitCount;
    // Zero means a full palette, and a larger count is cut to what the bit depth can index: at 4
    // bits, both 0 and 20 give 16 entries. A shorter palette keeps its length, which is why
    // decodeIndexedRow checks each index.
    std::uint32_t count = header.paletteSize == 0 || header.paletteSize > fullSize
                              ? fullSize
                              : header.paletteSize;
    if (!in.has(std::size_t{count} * 4)) return "file ends inside the palette";
    palette.resize(count);
    for (auto& entry : palette) {
        const std::uint8_t* p = in.here();
        // The file stores blue, green, red and an unused byte, while COLORREF has red lowest:
        // bytes 10 20 30 00 (hex) become 0x102030.
        entry = COLORREF{p[2]} | COLORREF{p[1]} << 8 | COLORREF{p[0]} << 16;
        in.seek(in.offset() + 4);
    }
    return {};
}

std::string decodeIndexedRow(const std::uint8_t* row, const BmpHeader& header,
                             const std::vector<COLORREF>& palette, COLORREF* out,
                             std::int32_t y) {
    const unsigned bits = header.bitCount;
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::int32_t x = 0; x < header.width; ++x) {
        unsigned byte = row[static_cast<std::size_t>(x) / perByte];
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 takes byte 1 with shift 4
        // and x = 3 the same byte with shift 0.
        unsigned shift = 8 - bits * (static_cast<unsigned>(x) % perByte + 1);
        unsigned index = (byte >> shift) & mask;
        if (index >= palette.size())
            return "palette index " + std::to_string(index) + " at pixel (" + std::to_string(x) +
                   ", " + std::to_string(y) + ") is beyond the palette of " +
                   std::to_string(palette.size()) + " colours";
        out[x] = palette[index];
    }
    return {};
}

// Serves 24 and 32 bits alike, since the colour is in the first three bytes; a fourth byte is
// ignored.
void decodeTrueColourRow(const std::uint8_t* row, unsigned bytesPerPixel, std::int32_t width,
                         COLORREF* out) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
        out[x] = COLORREF{p[2]} | COLORREF{p[1]} << 8 | COLORREF{p[0]} << 16;
    }
}

}  // namespace

BitmapResult decodeBmp(const std::uint8_t* data, std::size_t size) {
    ByteCursor in(data, size);
    BmpHeader header;
    if (std::string error = readHeaders(in, header); !error.empty()) return failure(error);
    if (std::string error = validateHeader(header); !error.empty()) return failure(error);
    std::vector<COLORREF> palette;
    if (std::string error = readPalette(in, header, palette); !error.empty()) return failure(error);

    const bool topDown = header.height < 0;
    // Negating is within range here, as validateHeader has limited the height to 65535 either way.
    const std::int32_t height = topDown ? -header.height : header.height;
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits need 9 bytes and take (72 +
    // 31) / 32 * 4 = 12.
    const std::size_t stride = ((static_cast<std::size_t>(header.width) * header.bitCount + 31) / 32) * 4;
    const std::size_t needed = stride * static_cast<std::size_t>(height);
    // The cursor stands after the header and any palette, so a smaller offset would read those
    // bytes as pixels. A gap before the pixel data is allowed.
    if (header.pixelOffset < in.offset() || header.pixelOffset > size)
        return failure("pixel data offset " + std::to_string(header.pixelOffset) +
                       " lies outside the file");
    in.seek(header.pixelOffset);
    if (!in.has(needed))
        return failure("truncated pixel data: " + std::to_string(size - in.offset()) + " of " +
                       std::to_string(needed) + " bytes");

    BitmapResult result;
    Bitmap& bitmap = result.bitmap;
    bitmap.width = header.width;
    bitmap.height = height;
    bitmap.pixels.resize(static_cast<std::size_t>(header.width) * static_cast<std::size_t>(height));
    const std::uint8_t* pixelData = in.here();
    for (std::int32_t fileRow = 0; fileRow < height; ++fileRow) {
        // Bottom-up files store the last row first: with height 3, file row 0 becomes y = 2.
        const std::int32_t y = topDown ? fileRow : height - 1 - fileRow;
        const std::uint8_t* row = pixelData + stride * static_cast<std::size_t>(fileRow);
        COLORREF* out = bitmap.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(header.width);
        if (header.bitCount <= 8) {
            if (std::string error = decodeIndexedRow(row, header, palette, out, y); !error.empty())
                return failure(error);
        } else {
            decodeTrueColourRow(row, header.bitCount / 8u, header.width, out);
        }
    }
    return result;
}

BitmapResult loadBmpFile(const char* path) {
    // Closes the file on each return path; the deleter is not called when fopen gave null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return failure(std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart.
    if (std::ferror(file.get())) return failure(std::strerror(errno));
    // An empty file gets here with size 0 and is refused by the first length check, before its
    // data pointer is used.
    return decodeBmp(bytes.data(), bytes.size());
}

}  // namespace cellpack
