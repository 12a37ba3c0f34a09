#include "bmp_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace cellpack::testing {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Blue, green, red: the byte order of BMP pixels and palette entries.
void putBgr(std::vector<std::uint8_t>& out, std::uint32_t colour) {
    out.push_back(static_cast<std::uint8_t>(colour >> 16));
    out.push_back(static_cast<std::uint8_t>(colour >> 8));
    out.push_back(static_cast<std::uint8_t>(colour));
}

std::vector<std::uint32_t> paletteOf(const PixelTable& table, int bits) {
    std::vector<std::uint32_t> palette;
    for (std::uint32_t colour : table.pixels)
        if (std::find(palette.begin(), palette.end(), colour) == palette.end())
            palette.push_back(colour);
    if (palette.size() > (std::size_t{1} << bits)) {
        std::fprintf(stderr, "test sheet has %zu colours, too many for %d bits\n", palette.size(),
                     bits);
        std::abort();
    }
    return palette;
}

std::vector<std::uint8_t> packRow(const PixelTable& table, std::int32_t y, int bits,
                                  const std::vector<std::uint32_t>& palette) {
    std::vector<std::uint8_t> row;
    if (bits >= 24) {
        for (std::int32_t x = 0; x < table.width; ++x) {
            putBgr(row, table.at(x, y));
            if (bits == 32) row.push_back(0xA5);  // unused byte, must be ignored by readers
        }
    } else {
        row.assign((static_cast<std::size_t>(table.width) * static_cast<std::size_t>(bits) + 7) / 8,
                   0);
        const int perByte = 8 / bits;
        for (std::int32_t x = 0; x < table.width; ++x) {
            auto index = static_cast<unsigned>(
                std::find(palette.begin(), palette.end(), table.at(x, y)) - palette.begin());
            const int shift = 8 - bits * (x % perByte + 1);
            row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(index << shift);
        }
    }
    row.resize((row.size() + 3) / 4 * 4, 0);
    return row;
}

}  // namespace

std::vector<std::uint8_t> encodeBmp(const PixelTable& table, const BmpOptions& options) {
    const int bits = options.bitsPerPixel;
    const std::vector<std::uint32_t> palette =
        bits <= 8 ? paletteOf(table, bits) : std::vector<std::uint32_t>{};
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size() * 4);
    const std::uint32_t pixelOffset = 14 + options.headerSize + paletteBytes;

    std::vector<std::uint8_t> pixels;
    for (std::int32_t fileRow = 0; fileRow < table.height; ++fileRow) {
        const std::int32_t y = options.topDown ? fileRow : table.height - 1 - fileRow;
        std::vector<std::uint8_t> row = packRow(table, y, bits, palette);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }

    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + static_cast<std::uint32_t>(pixels.size()));
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, options.headerSize);
    put32(out, static_cast<std::uint32_t>(table.width));
    put32(out, static_cast<std::uint32_t>(options.topDown ? -table.height : table.height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bits));
    put32(out, 0);  // BI_RGB
    put32(out, static_cast<std::uint32_t>(pixels.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(palette.size()));
    put32(out, 0);
    out.resize(14 + options.headerSize, 0);  // V4/V5 fields left zero
    for (std::uint32_t colour : palette) {
        putBgr(out, colour);
        out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

void writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readBinaryFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace cellpack::testing
