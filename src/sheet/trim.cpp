// SPDX-License-Identifier: MIT
#include "sheet/trim.h"

#include <algorithm>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace cellpack {
namespace {

// Pixels compared per step by the scans: a cell interior of the packed
// cell format fits in one step.
constexpr std::int32_t kStep = 256;

// Whether `count` bytes at `a` and `b` are the same. The web build's memcmp
// (emscripten's C library) goes a byte at a time: sixteen bytes a step there.
bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
#if defined(__wasm_simd128__)
    std::size_t k = 0;
    for (; k + 16 <= count; k += 16)
        if (!wasm_i8x16_all_true(wasm_i8x16_eq(wasm_v128_load(a + k), wasm_v128_load(b + k))))
            return false;
    for (; k < count; ++k)
        if (a[k] != b[k]) return false;
    return true;
#else
    return std::memcmp(a, b, count) == 0;
#endif
}

// A run of separator pixels to compare rows against. memcmp is the C
// library's widest compare, so a stretch of empty pixels costs a fraction
// of an instruction per pixel.
struct EmptyRun {
    Colour separator;
    Colour pixels[kStep];

    EmptyRun(Colour colour, std::int32_t width) : separator(colour) {
        std::fill_n(pixels, std::min(width, kStep), colour);
    }
    bool holds(const Colour* row, std::int32_t count) const {
#if defined(__wasm_simd128__)
        // The web build's memcmp (emscripten's C library) goes a byte at a
        // time, which made the scans a sixth of a large sheet's run there:
        // sixteen pixels a step against the separator instead.
        const v128_t want = wasm_i32x4_splat(static_cast<std::int32_t>(separator));
        std::int32_t x = 0;
        for (; x + 16 <= count; x += 16) {
            const v128_t same =
                wasm_v128_and(wasm_v128_and(wasm_i32x4_eq(wasm_v128_load(row + x), want),
                                            wasm_i32x4_eq(wasm_v128_load(row + x + 4), want)),
                              wasm_v128_and(wasm_i32x4_eq(wasm_v128_load(row + x + 8), want),
                                            wasm_i32x4_eq(wasm_v128_load(row + x + 12), want)));
            if (!wasm_i32x4_all_true(same)) return false;
        }
        for (; x < count; ++x) {
            if (row[x] != separator) return false;
        }
        return true;
#else
        return std::memcmp(row, pixels, static_cast<std::size_t>(count) * sizeof(Colour)) == 0;
#endif
    }
};

// The first drawn pixel of row[from, to), or `to` when there is none.
std::int32_t firstDrawn(const Colour* row, std::int32_t from, std::int32_t to,
                        const EmptyRun& empty) {
    for (std::int32_t x = from; x < to; x += kStep) {
        const std::int32_t count = std::min(kStep, to - x);
        if (empty.holds(row + x, count)) continue;
        while (row[x] == empty.separator) ++x;
        return x;
    }
    return to;
}

// The last drawn pixel of row[from, to), or `from` - 1 when there is none.
std::int32_t lastDrawn(const Colour* row, std::int32_t from, std::int32_t to,
                       const EmptyRun& empty) {
    for (std::int32_t end = to; end > from; end -= kStep) {
        const std::int32_t count = std::min(kStep, end - from);
        if (empty.holds(row + end - count, count)) continue;
        std::int32_t x = end - 1;
        while (row[x] == empty.separator) --x;
        return x;
    }
    return from - 1;
}

// A cell's rows of colour values, row y at origin + y * stride.
struct ColourRows {
    const Colour* origin;
    std::ptrdiff_t stride;
    EmptyRun empty;

    std::int32_t firstDrawnIn(std::int32_t y, std::int32_t from, std::int32_t to) const {
        return firstDrawn(origin + y * stride, from, to, empty);
    }
    std::int32_t lastDrawnIn(std::int32_t y, std::int32_t from, std::int32_t to) const {
        return lastDrawn(origin + y * stride, from, to, empty);
    }
};

// A run of separator pixels as three bytes each, blue, green, red, to
// compare stored rows against. A separator that is not opaque matches no
// stored pixel.
struct EmptyBgrRun {
    bool opaque;
    std::uint8_t bytes[3 * kStep];

    EmptyBgrRun(Colour colour, std::int32_t width) : opaque(isOpaque(colour)) {
        const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(blueOf(colour)),
                                       static_cast<std::uint8_t>(greenOf(colour)),
                                       static_cast<std::uint8_t>(redOf(colour))};
        for (std::int32_t x = 0; x < std::min(width, kStep); ++x)
            std::copy_n(pixel, 3, bytes + 3 * x);
    }
    bool holds(const std::uint8_t* pixels, std::int32_t count) const {
        return opaque && sameBytes(pixels, bytes, static_cast<std::size_t>(count) * 3);
    }
    bool isSeparator(const std::uint8_t* pixel) const {
        return opaque && pixel[0] == bytes[0] && pixel[1] == bytes[1] && pixel[2] == bytes[2];
    }
};

// A cell's stored rows of three-byte pixels, row y at origin + y * step.
struct BgrRows {
    const std::uint8_t* origin;
    std::ptrdiff_t step;
    EmptyBgrRun empty;

    const std::uint8_t* pixel(std::int32_t y, std::int32_t x) const {
        return origin + y * step + 3 * static_cast<std::ptrdiff_t>(x);
    }
    std::int32_t firstDrawnIn(std::int32_t y, std::int32_t from, std::int32_t to) const {
        for (std::int32_t x = from; x < to; x += kStep) {
            const std::int32_t count = std::min(kStep, to - x);
            if (empty.holds(pixel(y, x), count)) continue;
            while (empty.isSeparator(pixel(y, x))) ++x;
            return x;
        }
        return to;
    }
    std::int32_t lastDrawnIn(std::int32_t y, std::int32_t from, std::int32_t to) const {
        for (std::int32_t end = to; end > from; end -= kStep) {
            const std::int32_t count = std::min(kStep, end - from);
            if (empty.holds(pixel(y, end - count), count)) continue;
            std::int32_t x = end - 1;
            while (empty.isSeparator(pixel(y, x))) --x;
            return x;
        }
        return from - 1;
    }
};

// A cell with no interior pixel keeps the start values.
CellBox emptyBox(std::int32_t width, std::int32_t height) {
    CellBox box;
    box.minx = width;
    box.miny = height;
    box.maxx = -1;
    box.maxy = -1;
    box.deriveSizes();
    return box;
}

// The box is the range of x and of y over the drawn pixels, whatever order
// the pixels are read in. Reading the top drawn row and the bottom drawn
// row first fixes miny and maxy; a row in between can then only widen the
// box through its pixels left of minx or right of maxx, so only those are
// read. Rows above and below the drawing are read whole.
template <class Rows>
CellBox trimRows(const Rows& rows, std::int32_t width, std::int32_t height) {
    CellBox box = emptyBox(width, height);
    std::int32_t top = 0;
    std::int32_t first = width;
    for (; top < height; ++top) {
        first = rows.firstDrawnIn(top, 0, width);
        if (first < width) break;
    }
    if (top == height) return box;
    box.miny = top;
    box.maxy = top;
    box.minx = first;
    box.maxx = rows.lastDrawnIn(top, first, width);

    for (std::int32_t y = height - 1; y > top; --y) {
        first = rows.firstDrawnIn(y, 0, width);
        if (first == width) continue;
        box.maxy = y;
        box.minx = std::min(box.minx, first);
        box.maxx = std::max(box.maxx, rows.lastDrawnIn(y, std::max(first, box.maxx + 1), width));
        break;
    }

    for (std::int32_t y = top + 1; y < box.maxy; ++y) {
        box.minx = rows.firstDrawnIn(y, 0, box.minx);
        box.maxx = rows.lastDrawnIn(y, box.maxx + 1, width);
    }
    box.deriveSizes();
    return box;
}

}  // namespace

CellBox trimCell(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key, std::int32_t i,
                 std::int32_t j) {
    const std::int32_t width = interiorWidth(grid, j);
    const std::int32_t height = interiorHeight(grid, i);
    const std::int32_t originX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1;
    const std::int32_t originY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1;
    if (width <= 0 || height <= 0) return trimCellAt(nullptr, 0, width, height, key.separator);
    return trimCellAt(rowPixels(bitmap, originY) + originX, bitmap.width, width, height,
                      key.separator);
}

CellBox trimCellAt(const Colour* origin, std::ptrdiff_t stride, std::int32_t width,
                   std::int32_t height, Colour separator) {
    if (width <= 0 || height <= 0) return emptyBox(width, height);
    return trimRows(ColourRows{origin, stride, EmptyRun(separator, width)}, width, height);
}

CellBox trimBgrCellAt(const std::uint8_t* origin, std::ptrdiff_t step, std::int32_t width,
                      std::int32_t height, Colour separator) {
    if (width <= 0 || height <= 0) return emptyBox(width, height);
    return trimRows(BgrRows{origin, step, EmptyBgrRun(separator, width)}, width, height);
}

}  // namespace cellpack
