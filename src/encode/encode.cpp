#include "encode/encode.h"

#include <algorithm>
#include <cstring>

// CELLPACK_PORTABLE_CODER builds the portable block coder on x86-64 too,
// so that it can be tested there.
// x86-64 always has SSE2; GCC and Clang say so with __SSE2__, MSVC with _M_X64.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(CELLPACK_PORTABLE_CODER)
#define CELLPACK_SSE2_CODER 1
#include <emmintrin.h>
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

// Pixels coded per block: four packed bytes.
constexpr std::int32_t kBlock = 16;

// codePixel for a block of 16 pixels, without branches: the 16 preview
// characters and the 4 packed bytes. The coder also keeps track, over the
// blocks of one row, of whether any pixel was of no key colour at all
// (neither a code colour nor the separator); that is rare, so the caller
// looks for such pixels only in a row where the coder saw one. The tests
// are made in the order code3, code2, code1, which is also the order of
// decreasing code, so the first match is the largest code among the
// matches; a match with code0 alone, or with nothing, gives code 0, told
// apart only by the preview.
#if defined(CELLPACK_SSE2_CODER)
// SSE2 is present on every x86-64 processor: four 32-bit compares per key
// colour, narrowed to one byte mask per pixel, the code and preview bytes
// from the masks, then the codes folded four to a byte.
class BlockCoder {
  public:
    explicit BlockCoder(const KeyColours& key)
        : code3_(broadcast(key.code3)),
          code2_(broadcast(key.code2)),
          code1_(broadcast(key.code1)),
          code0_(broadcast(key.code0)),
          separator_(broadcast(key.separator)) {}

    // Per pixel position of a block, whether every pixel seen there was of
    // a key colour: kept over a row's blocks in a register.
    using Tally = __m128i;
    static Tally allKnown() { return _mm_set1_epi8(-1); }
    static bool anyForeign(Tally tally) { return _mm_movemask_epi8(tally) != 0xFFFF; }

    void code(const COLORREF* pixels, char* preview, std::uint8_t* packed, Tally& tally) const {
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
        const __m128i is3 = matches(code3_);
        const __m128i is2 = matches(code2_);
        const __m128i is1 = matches(code1_);
        const __m128i is0 = matches(code0_);
        const __m128i high = _mm_or_si128(is3, is2);
        const __m128i low = _mm_or_si128(is3, _mm_andnot_si128(is2, is1));
        const __m128i matched = _mm_or_si128(high, _mm_or_si128(is1, is0));
        const __m128i code = _mm_or_si128(_mm_and_si128(high, _mm_set1_epi8(2)),
                                          _mm_and_si128(low, _mm_set1_epi8(1)));
        // 'X' where nothing matched, else 'X' ^ ('X' ^ '0' ^ code), the
        // digit: 'X' ^ '0' shares no bit with a code of 0 to 3.
        const __m128i toDigit = _mm_xor_si128(code, _mm_set1_epi8('X' ^ '0'));
        const __m128i chars = _mm_xor_si128(_mm_set1_epi8('X'), _mm_and_si128(matched, toDigit));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(preview), chars);

        // Neighbouring codes into pairs (first << 2 | second) in each 16-bit
        // lane, neighbouring pairs into bytes in each 32-bit lane, then the
        // four bytes narrowed next to each other.
        const __m128i pairs = _mm_and_si128(
            _mm_or_si128(_mm_slli_epi16(code, 2), _mm_srli_epi16(code, 8)), _mm_set1_epi16(0x00FF));
        const __m128i quads =
            _mm_and_si128(_mm_or_si128(_mm_slli_epi32(pairs, 4), _mm_srli_epi32(pairs, 16)),
                          _mm_set1_epi32(0xFF));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(quads, quads), _mm_setzero_si128());
        const int four = _mm_cvtsi128_si32(bytes);
        std::memcpy(packed, &four, 4);

        tally = _mm_and_si128(tally, _mm_or_si128(matched, matches(separator_)));
    }

  private:
    static __m128i broadcast(COLORREF colour) { return _mm_set1_epi32(static_cast<int>(colour)); }
    __m128i code3_, code2_, code1_, code0_, separator_;
};
#else
// Elsewhere the same arithmetic on one pixel at a time, which compilers
// turn into vector code of their own.
class BlockCoder {
  public:
    explicit BlockCoder(const KeyColours& key) : key_(key) {}

    // 1 once a pixel was of no key colour.
    using Tally = int;
    static Tally allKnown() { return 0; }
    static bool anyForeign(Tally tally) { return tally != 0; }

    void code(const COLORREF* pixels, char* preview, std::uint8_t* packed, Tally& tally) const {
        std::uint8_t codes[kBlock];
        for (std::int32_t x = 0; x < kBlock; ++x) {
            const COLORREF colour = pixels[x];
            const auto is3 = static_cast<std::uint8_t>(colour == key_.code3);
            const auto is2 = static_cast<std::uint8_t>(colour == key_.code2);
            const auto is1 = static_cast<std::uint8_t>(colour == key_.code1);
            const auto is0 = static_cast<std::uint8_t>(colour == key_.code0);
            const auto high = static_cast<std::uint8_t>(is3 | is2);
            const auto low = static_cast<std::uint8_t>(is3 | (is1 & (is2 ^ 1)));
            const auto code = static_cast<std::uint8_t>(high << 1 | low);
            const auto matched = static_cast<std::uint8_t>(high | is1 | is0);
            codes[x] = code;
            // 'X' when nothing matched, else the digit of the code.
            preview[x] = static_cast<char>('X' - matched * ('X' - '0' - code));
            const int known = matched | static_cast<int>(colour == key_.separator);
            tally |= known ^ 1;
        }
        for (std::int32_t b = 0; b < kBlock / 4; ++b) {
            const std::uint8_t* four = codes + 4 * b;
            packed[b] =
                static_cast<std::uint8_t>(four[0] << 6 | four[1] << 4 | four[2] << 2 | four[3]);
        }
    }

  private:
    KeyColours key_;
};
#endif

bool isKeyColour(const KeyColours& key, COLORREF colour) {
    return colour == key.separator || colour == key.code3 || colour == key.code2 ||
           colour == key.code1 || colour == key.code0;
}

// Counts the foreign pixels of one row of a box, keeping the first one seen;
// `x` and `y` are the row's first pixel in the cell's own coordinates.
void noteForeignInRow(const COLORREF* row, std::int32_t width, const KeyColours& key,
                      std::int32_t x, std::int32_t y, ForeignPixels& foreign) {
    for (std::int32_t k = 0; k < width; ++k) {
        if (isKeyColour(key, row[k])) continue;
        if (foreign.count++ == 0) {
            foreign.x = x + k;
            foreign.y = y;
            foreign.colour = row[k];
        }
    }
}

}  // namespace

// Each packed row is coded a block of 16 pixels at a time, its preview
// characters written straight into the console's line. The row's last,
// partial block is coded from a copy whose positions past the box hold the
// code0 colour, which is how padding positions are coded; only the row's
// own positions of it are kept.
void packCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                  std::int32_t i, std::int32_t j, const CellBox& box,
                  std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& console,
                  ForeignPixels& foreign) {
    foreign = ForeignPixels{};
    if (box.height <= 0) return;
    const std::int32_t originX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1 + box.minx;
    const std::int32_t originY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1 + box.miny;
    const std::int32_t positions = 4 * box.rowBytes;
    const std::int32_t fullBlocks = box.width / kBlock;
    const std::int32_t tailPixels = box.width - fullBlocks * kBlock;
    const std::int32_t tailPositions = positions - fullBlocks * kBlock;  // 0 or 4 .. 16
    const BlockCoder coder(key);
    COLORREF tail[kBlock];
    std::fill_n(tail, kBlock, key.code0);
    for (std::int32_t r = 0; r < box.height; ++r) {
        const COLORREF* row = rowPixels(bitmap, originY + r) + originX;
        char* preview = console.extend(static_cast<std::size_t>(positions));
        std::uint8_t* out = buffer.data() + writePosition;
        BlockCoder::Tally tally = BlockCoder::allKnown();
        for (std::int32_t b = 0; b < fullBlocks; ++b)
            coder.code(row + b * kBlock, preview + b * kBlock, out + b * (kBlock / 4), tally);
        if (tailPositions > 0) {
            const std::int32_t done = fullBlocks * kBlock;
            std::copy_n(row + done, tailPixels, tail);
            char tailPreview[kBlock];
            std::uint8_t tailBytes[kBlock / 4];
            coder.code(tail, tailPreview, tailBytes, tally);
            std::copy_n(tailPreview, tailPositions, preview + done);
            std::copy_n(tailBytes, tailPositions / 4, out + done / 4);
        }
        if (BlockCoder::anyForeign(tally))
            noteForeignInRow(row, box.width, key, box.minx, box.miny + r, foreign);
        writePosition += box.rowBytes;
        console.endLine();
    }
}

}  // namespace cellpack
