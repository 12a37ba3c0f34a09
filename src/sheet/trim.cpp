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

}  // namespace

// The box is the range of x and of y over the drawn pixels, whatever order
// the pixels are read in. Reading the top drawn row and the bottom drawn
// row first fixes miny and maxy; a row in between can then only widen the
// box through its pixels left of minx or right of maxx, so only those are
// read. Rows above and below the drawing are read whole.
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
    CellBox box;
    box.minx = width;
    box.miny = height;
    box.maxx = -1;
    box.maxy = -1;
    if (width <= 0 || height <= 0) {
        box.deriveSizes();
        return box;
    }
    const EmptyRun empty(separator, width);
    auto rowAt = [&](std::int32_t y) { return origin + y * stride; };

    std::int32_t top = 0;
    std::int32_t first = width;
    for (; top < height; ++top) {
        first = firstDrawn(rowAt(top), 0, width, empty);
        if (first < width) break;
    }
    if (top == height) {
        box.deriveSizes();
        return box;
    }
    box.miny = top;
    box.maxy = top;
    box.minx = first;
    box.maxx = lastDrawn(rowAt(top), first, width, empty);

    for (std::int32_t y = height - 1; y > top; --y) {
        const Colour* row = rowAt(y);
        first = firstDrawn(row, 0, width, empty);
        if (first == width) continue;
        box.maxy = y;
        box.minx = std::min(box.minx, first);
        box.maxx = std::max(box.maxx, lastDrawn(row, std::max(first, box.maxx + 1), width, empty));
        break;
    }

    for (std::int32_t y = top + 1; y < box.maxy; ++y) {
        const Colour* row = rowAt(y);
        box.minx = firstDrawn(row, 0, box.minx, empty);
        box.maxx = lastDrawn(row, box.maxx + 1, width, empty);
    }
    box.deriveSizes();
    return box;
}

}  // namespace cellpack
