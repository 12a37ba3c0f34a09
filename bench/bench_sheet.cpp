// SPDX-License-Identifier: MIT
#include "bench_sheet.h"

#include <cstdlib>
#include <limits>

#include "encode/image_files/bmp_canvas.h"
#include "sheet/layout.h"

namespace cellpack::bench {
namespace {

// Drawn in the default key, the one cellunpack draws with too.
constexpr KeyColours kKey{};
constexpr std::uint32_t kSeparator = kKey.separator;
constexpr std::uint32_t kCodes[4] = {kKey.code0, kKey.code1, kKey.code2, kKey.code3};
constexpr std::uint32_t kRuler = 0x00F0C080;  // row 0 / column 0 between marks
constexpr std::uint32_t kStray = 0x000000FF;  // red: outside the key

// splitmix64: small, fast and the same on every platform, unlike the
// standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    std::int32_t between(std::int32_t low, std::int32_t high) {
        const auto span = static_cast<std::uint64_t>(high - low + 1);
        return low + static_cast<std::int32_t>(next() % span);
    }

private:
    std::uint64_t state_;
};

// Below this noise level a pixel of the drawing is a hole; tuned so that
// about a third of the drawing's pixels are holes.
constexpr std::int32_t kHoleLevel = 103;
constexpr std::int32_t kLattice = 20;  // pixels between noise lattice points

struct Canvas {
    BenchPixels& sheet;
    std::uint32_t& at(std::int32_t x, std::int32_t y) {
        return sheet.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(sheet.width) +
                            static_cast<std::size_t>(x)];
    }
};

// One cell's drawing: value noise over a random box, bilinearly
// interpolated between random lattice levels, cut into a hole band and
// four colour bands. The result looks like thick strokes with holes.
void drawCell(Canvas canvas, std::int32_t originX, std::int32_t originY, Random& random) {
    const std::int32_t width = random.between(24, kCellSide);
    const std::int32_t height = random.between(24, kCellSide);
    const std::int32_t left = random.between(0, kCellSide - width);
    const std::int32_t top = random.between(0, kCellSide - height);

    const std::int32_t latticeW = width / kLattice + 2;
    const std::int32_t latticeH = height / kLattice + 2;
    std::vector<std::int32_t> levels(static_cast<std::size_t>(latticeW * latticeH));
    for (std::int32_t& level : levels) level = random.between(0, 255);
    auto level = [&](std::int32_t lx, std::int32_t ly) {
        return levels[static_cast<std::size_t>(ly * latticeW + lx)];
    };

    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t ly = y / kLattice;
        const std::int32_t fy = y % kLattice;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t lx = x / kLattice;
            const std::int32_t fx = x % kLattice;
            const std::int32_t topMix = level(lx, ly) * (kLattice - fx) + level(lx + 1, ly) * fx;
            const std::int32_t bottomMix =
                level(lx, ly + 1) * (kLattice - fx) + level(lx + 1, ly + 1) * fx;
            const std::int32_t value =
                (topMix * (kLattice - fy) + bottomMix * fy) / (kLattice * kLattice);
            if (value < kHoleLevel) continue;
            const std::int32_t band = (value - kHoleLevel) * 4 / (256 - kHoleLevel);
            canvas.at(originX + left + x, originY + top + y) = kCodes[band];
        }
    }
    // A few pixels of a colour outside the key, somewhere in the box.
    const std::int32_t strays = random.between(0, 3);
    for (std::int32_t s = 0; s < strays; ++s)
        canvas.at(originX + left + random.between(0, width - 1),
                  originY + top + random.between(0, height - 1)) = kStray;
}

}  // namespace

BenchGrid gridForFraction(std::int32_t divisor) {
    const BenchGrid full;
    const double target = static_cast<double>(sheetPixels(full)) / divisor;
    BenchGrid best = full;
    double bestGap = std::numeric_limits<double>::max();
    for (std::int32_t rows = 1; rows <= kFullRows; ++rows) {
        for (std::int32_t columns = 1; columns <= kFullColumns; ++columns) {
            const BenchGrid grid{columns, rows};
            const double gap = std::abs(static_cast<double>(sheetPixels(grid)) - target);
            if (gap < bestGap) {
                bestGap = gap;
                best = grid;
            }
        }
    }
    return best;
}

BenchPixels drawBenchSheet(const BenchGrid& grid, std::uint64_t seed) {
    BenchPixels sheet;
    sheet.width = sheetWidth(grid);
    sheet.height = sheetHeight(grid);
    sheet.pixels.assign(static_cast<std::size_t>(sheetPixels(grid)), kSeparator);
    Canvas canvas{sheet};

    // Row 0 and column 0: a mark on every separator line, another colour
    // between the marks.
    for (std::int32_t x = 0; x < sheet.width; ++x)
        if (x % (kCellSide + 1) != 0) canvas.at(x, 0) = kRuler;
    for (std::int32_t y = 0; y < sheet.height; ++y)
        if (y % (kCellSide + 1) != 0) canvas.at(0, y) = kRuler;
    // The key, top of the rightmost column: separator, code3 .. code0.
    for (std::int32_t k = 0; k < 4; ++k) canvas.at(sheet.width - 1, 1 + k) = kCodes[3 - k];

    for (std::int32_t i = 0; i < grid.rows; ++i) {
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            // A few empty cells, in a pattern that leaves some in every grid
            // of two or more rows and columns.
            if ((i + 2 * j) % 11 == 3) continue;
            // Every cell draws from its own stream, seeded by its place, so
            // a smaller sheet shows the top left corner of the full one.
            Random cellRandom(
                seed ^ (static_cast<std::uint64_t>(i) << 32 | static_cast<std::uint64_t>(j)));
            drawCell(canvas, j * (kCellSide + 1) + 1, i * (kCellSide + 1) + 1, cellRandom);
        }
    }
    return sheet;
}

void sprinkleOffKeyShades(BenchPixels& sheet, std::uint64_t seed) {
    Random random(seed ^ 0x5EED0FF5ull);
    Canvas canvas{sheet};
    // Row 0, column 0 and the key column hold no drawing.
    for (std::int32_t y = 1; y < sheet.height; ++y) {
        if (y % (kCellSide + 1) == 0) continue;
        for (std::int32_t x = 1; x < sheet.width - 1; ++x) {
            std::uint32_t& pixel = canvas.at(x, y);
            if (pixel == kSeparator || x % (kCellSide + 1) == 0) continue;
            if (random.between(0, 9999) >= 43) continue;
            // A grey between two of the key's greys, never one of them.
            std::int32_t grey = random.between(1, 254);
            if (grey == 0x80 || grey == 0xC0) ++grey;
            const auto g = static_cast<std::uint32_t>(grey);
            pixel = g << 16 | g << 8 | g;
        }
    }
}

std::vector<std::uint8_t> encodeBmp24(const BenchPixels& sheet) {
    BmpCanvas canvas(sheet.width, sheet.height);
    for (std::int32_t y = 0; y < sheet.height; ++y) {
        const std::uint32_t* row = sheet.pixels.data() + static_cast<std::size_t>(y) *
                                                             static_cast<std::size_t>(sheet.width);
        for (std::int32_t x = 0; x < sheet.width; ++x) canvas.set(x, y, row[x]);
    }
    return canvas.take();
}

namespace {

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value,
                     int size) {
    for (int k = 0; k < size; ++k)
        bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

std::vector<std::uint8_t> encodeBmp(const BenchPixels& sheet, int bits) {
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indices;
    if (bits == 8) {
        indices.reserve(sheet.pixels.size());
        for (const std::uint32_t colour : sheet.pixels) {
            std::size_t k = 0;
            while (k < palette.size() && palette[k] != colour) ++k;
            if (k == palette.size()) {
                if (palette.size() == 256) return {};
                palette.push_back(colour);
            }
            indices.push_back(static_cast<std::uint8_t>(k));
        }
    }
    const std::size_t stride =
        (static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(bits) / 8 + 3) / 4 * 4;
    const std::size_t pixelsAt = 14 + 40 + 4 * palette.size();
    std::vector<std::uint8_t> bytes(pixelsAt + stride * static_cast<std::size_t>(sheet.height));
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLittleEndian(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    putLittleEndian(bytes, 10, static_cast<std::uint32_t>(pixelsAt), 4);
    putLittleEndian(bytes, 14, 40, 4);
    putLittleEndian(bytes, 18, static_cast<std::uint32_t>(sheet.width), 4);
    putLittleEndian(bytes, 22, static_cast<std::uint32_t>(sheet.height), 4);
    putLittleEndian(bytes, 26, 1, 2);
    putLittleEndian(bytes, 28, static_cast<std::uint32_t>(bits), 2);
    putLittleEndian(bytes, 46, static_cast<std::uint32_t>(palette.size()), 4);
    for (std::size_t k = 0; k < palette.size(); ++k) {
        const std::uint32_t colour = palette[k];  // 0x00BBGGRR to blue, green, red, 0
        const std::uint32_t bgr = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
        putLittleEndian(bytes, 54 + 4 * k, bgr, 4);
    }
    for (std::int32_t y = 0; y < sheet.height; ++y) {
        const std::size_t from =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(sheet.width);
        std::uint8_t* row =
            bytes.data() + pixelsAt + stride * static_cast<std::size_t>(sheet.height - 1 - y);
        for (std::int32_t x = 0; x < sheet.width; ++x) {
            const std::size_t at = from + static_cast<std::size_t>(x);
            if (bits == 8) {
                row[x] = indices[at];
                continue;
            }
            const std::uint32_t colour = sheet.pixels[at];
            std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
            p[0] = static_cast<std::uint8_t>(colour >> 16);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour);
            p[3] = 0;
        }
    }
    return bytes;
}

}  // namespace cellpack::bench
