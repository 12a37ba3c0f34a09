#include "encode/encode.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cellpack {
namespace {

// Pixels handled per step by the scans and the row coder: a cell interior
// of the packed cell format fits in one step.
constexpr std::int32_t kStep = 256;

// A run of separator pixels to compare rows against. memcmp is the C
// library's widest compare, so a stretch of empty pixels costs a fraction
// of an instruction per pixel.
struct EmptyRun {
    COLORREF separator;
    COLORREF pixels[kStep];

    EmptyRun(COLORREF colour, std::int32_t width) : separator(colour) {
        std::fill_n(pixels, std::min(width, kStep), colour);
    }
    bool holds(const COLORREF* row, std::int32_t count) const {
        return std::memcmp(row, pixels, static_cast<std::size_t>(count) * sizeof(COLORREF)) == 0;
    }
};

// The first drawn pixel of row[from, to), or `to` when there is none.
std::int32_t firstDrawn(const COLORREF* row, std::int32_t from, std::int32_t to,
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
std::int32_t lastDrawn(const COLORREF* row, std::int32_t from, std::int32_t to,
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

void finishBox(CellBox& box) {
    box.width = box.maxx - box.minx + 1;
    box.height = box.maxy - box.miny + 1;
    box.rowBytes = (box.width + 3) / 4;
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

    CellBox box;
    box.minx = width;
    box.miny = height;
    box.maxx = -1;
    box.maxy = -1;
    if (width <= 0 || height <= 0) {
        finishBox(box);
        return box;
    }
    const EmptyRun empty(key.separator, width);
    auto rowAt = [&](std::int32_t y) { return rowPixels(bitmap, originY + y) + originX; };

    std::int32_t top = 0;
    std::int32_t first = width;
    for (; top < height; ++top) {
        first = firstDrawn(rowAt(top), 0, width, empty);
        if (first < width) break;
    }
    if (top == height) {
        finishBox(box);
        return box;
    }
    box.miny = top;
    box.maxy = top;
    box.minx = first;
    box.maxx = lastDrawn(rowAt(top), first, width, empty);

    for (std::int32_t y = height - 1; y > top; --y) {
        const COLORREF* row = rowAt(y);
        first = firstDrawn(row, 0, width, empty);
        if (first == width) continue;
        box.maxy = y;
        box.minx = std::min(box.minx, first);
        box.maxx = std::max(box.maxx, lastDrawn(row, std::max(first, box.maxx + 1), width, empty));
        break;
    }

    for (std::int32_t y = top + 1; y < box.maxy; ++y) {
        const COLORREF* row = rowAt(y);
        box.minx = firstDrawn(row, 0, box.minx, empty);
        box.maxx = lastDrawn(row, box.maxx + 1, width, empty);
    }
    finishBox(box);
    return box;
}

PixelCode codePixel(const KeyColours& key, COLORREF colour) {
    if (colour == key.code3) return {3, '3'};
    if (colour == key.code2) return {2, '2'};
    if (colour == key.code1) return {1, '1'};
    if (colour == key.code0) return {0, '0'};
    return {0, 'X'};
}

namespace {

// codePixel over a run of pixels, written without branches so the compiler
// can code several pixels per instruction. The tests are made in the order
// code3, code2, code1, which is also the order of decreasing code, so the
// first match is the largest code among the matches; a match with code0
// alone, or with nothing, gives code 0, told apart only by the preview.
void codePixels(const KeyColours& key, const COLORREF* pixels, std::int32_t count,
                std::uint8_t* codes, char* preview) {
    const COLORREF code3 = key.code3;
    const COLORREF code2 = key.code2;
    const COLORREF code1 = key.code1;
    const COLORREF code0 = key.code0;
    for (std::int32_t x = 0; x < count; ++x) {
        const COLORREF colour = pixels[x];
        const auto is3 = static_cast<std::uint8_t>(colour == code3);
        const auto is2 = static_cast<std::uint8_t>(colour == code2);
        const auto is1 = static_cast<std::uint8_t>(colour == code1);
        const auto is0 = static_cast<std::uint8_t>(colour == code0);
        const auto high = static_cast<std::uint8_t>(is3 | is2);
        const auto low = static_cast<std::uint8_t>(is3 | (is1 & (is2 ^ 1)));
        const auto code = static_cast<std::uint8_t>(high << 1 | low);
        const auto matched = static_cast<std::uint8_t>(high | is1 | is0);
        codes[x] = code;
        // 'X' when nothing matched, else the digit of the code.
        preview[x] = static_cast<char>('X' - matched * ('X' - '0' - code));
    }
}

#if defined(__SSE2__)
// The same coding, sixteen pixels at a time with SSE2 (present on every
// x86-64 processor): four 32-bit compares per key colour, narrowed to one
// byte mask per pixel, then the code and preview bytes from the masks, and
// the codes folded four to a byte.
struct WideKey {
    __m128i code3, code2, code1, code0;
    explicit WideKey(const KeyColours& key)
        : code3(_mm_set1_epi32(static_cast<int>(key.code3))),
          code2(_mm_set1_epi32(static_cast<int>(key.code2))),
          code1(_mm_set1_epi32(static_cast<int>(key.code1))),
          code0(_mm_set1_epi32(static_cast<int>(key.code0))) {}
};

inline void codeSixteenPixels(const WideKey& key, const COLORREF* pixels, char* preview,
                              std::uint8_t* packed) {
    auto load = [pixels](int quarter) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * quarter));
    };
    const __m128i p0 = load(0), p1 = load(1), p2 = load(2), p3 = load(3);
    auto matches = [&](__m128i colour) {
        const __m128i front =
            _mm_packs_epi32(_mm_cmpeq_epi32(p0, colour), _mm_cmpeq_epi32(p1, colour));
        const __m128i back =
            _mm_packs_epi32(_mm_cmpeq_epi32(p2, colour), _mm_cmpeq_epi32(p3, colour));
        return _mm_packs_epi16(front, back);
    };
    const __m128i is3 = matches(key.code3);
    const __m128i is2 = matches(key.code2);
    const __m128i is1 = matches(key.code1);
    const __m128i is0 = matches(key.code0);
    const __m128i high = _mm_or_si128(is3, is2);
    const __m128i low = _mm_or_si128(is3, _mm_andnot_si128(is2, is1));
    const __m128i matched = _mm_or_si128(high, _mm_or_si128(is1, is0));
    const __m128i code =
        _mm_or_si128(_mm_and_si128(high, _mm_set1_epi8(2)), _mm_and_si128(low, _mm_set1_epi8(1)));
    const __m128i digit = _mm_or_si128(code, _mm_set1_epi8('0'));
    const __m128i chars =
        _mm_or_si128(_mm_and_si128(matched, digit), _mm_andnot_si128(matched, _mm_set1_epi8('X')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(preview), chars);

    // Neighbouring codes into pairs (first << 2 | second) in each 16-bit
    // lane, neighbouring pairs into bytes in each 32-bit lane, then the
    // four bytes narrowed next to each other.
    const __m128i pairs = _mm_and_si128(
        _mm_or_si128(_mm_slli_epi16(code, 2), _mm_srli_epi16(code, 8)), _mm_set1_epi16(0x00FF));
    const __m128i quads = _mm_and_si128(
        _mm_or_si128(_mm_slli_epi32(pairs, 4), _mm_srli_epi32(pairs, 16)), _mm_set1_epi32(0xFF));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(quads, quads), _mm_setzero_si128());
    const int four = _mm_cvtsi128_si32(bytes);
    std::memcpy(packed, &four, 4);
}
#endif

}  // namespace

// Each packed row is coded sixteen pixels at a time where SSE2 is there,
// and the rest of the row a step at a time: the codes of up to kStep
// positions into a small array and their preview characters straight into
// the console's line, then four codes to a byte into the output buffer.
void packCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                  std::int32_t i, std::int32_t j, const CellBox& box,
                  std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& console) {
    if (box.height <= 0) return;
    const std::int32_t originX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1 + box.minx;
    const std::int32_t originY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1 + box.miny;
    const PixelCode padding = codePixel(key, key.code0);
    const std::int32_t positions = 4 * box.rowBytes;
    std::uint8_t codes[kStep];
#if defined(__SSE2__)
    const WideKey wideKey(key);
#endif
    for (std::int32_t r = 0; r < box.height; ++r) {
        const COLORREF* row = rowPixels(bitmap, originY + r) + originX;
        char* preview = console.extend(static_cast<std::size_t>(positions));
        std::uint8_t* out = buffer.data() + writePosition;
        std::int32_t coded = 0;
#if defined(__SSE2__)
        for (; coded + 16 <= box.width; coded += 16)
            codeSixteenPixels(wideKey, row + coded, preview + coded, out + coded / 4);
        out += coded / 4;
#endif
        for (std::int32_t start = coded; start < positions; start += kStep) {
            const std::int32_t stepEnd = std::min(positions, start + kStep);
            const std::int32_t pixelEnd = std::min(stepEnd, std::max(box.width, start));
            codePixels(key, row + start, pixelEnd - start, codes, preview + start);
            for (std::int32_t p = pixelEnd; p < stepEnd; ++p) {
                codes[p - start] = padding.code;
                preview[p] = padding.preview;
            }
            for (std::int32_t b = 0; b < (stepEnd - start) / 4; ++b) {
                const std::uint8_t* four = codes + 4 * b;
                *out++ =
                    static_cast<std::uint8_t>(four[0] << 6 | four[1] << 4 | four[2] << 2 | four[3]);
            }
        }
        writePosition += box.rowBytes;
        console.endLine();
    }
}

}  // namespace cellpack
