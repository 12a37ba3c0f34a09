// SPDX-License-Identifier: MIT
#include "encode/annotated/cell_numbers.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace cellpack::annotated {
namespace {

// Settles once, at construction, which cell numbers can be drawn, and keeps the verdicts in a
// table indexed by cell number that of() and leftOut() read. The constructor collects the ringed
// pixels that lie on the sheet, then walks the grid and tests each plate for size and for overlap
// with a ring. A plate depends only on the cell, the scale and the font, so a caller that asks for
// it later gets the very rectangle that was tested.
std::int32_t digitCount(std::int32_t number) {
    std::int32_t digits = 1;
    for (; number >= 10; number /= 10) ++digits;
    return digits;
}

// Packs y into the high half and x into the low half: (3, 2) gives 0x0000000200000003. The casts
// through uint32_t stop a sign from spreading into the other half.
std::uint64_t keyOf(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32 |
           static_cast<std::uint32_t>(x);
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// The 2 extra pixels leave a border of one on every side of the digits. With glyphs 5 wide, number
// 12 takes 2 * 6 - 1 = 11 pixels and its plate 13.
Rect CellNumbers::plate(const GridCell& cell) const {
    const std::int32_t x = cell.cornerX * scale_;
    const std::int32_t y = cell.cornerY * scale_;
    return {x, y, x + font_.textWidth(digitCount(cell.number)) + 2, y + font_.height + 2};
}

CellNumbers::CellNumbers(const SheetGrid& grid, const Bitmap& sheet,
                         const std::vector<Place>& ringed, std::int32_t scale,
                         const PixelFont& font)
    : scale_(scale), font_(font) {
    numbering_.assign(static_cast<std::size_t>(std::max(grid.cells, 0)), Numbering::None);
    std::unordered_set<std::uint64_t> rings;
    for (const Place& place : ringed)
        if (place.x >= 0 && place.y >= 0 && place.x < sheet.width && place.y < sheet.height)
            rings.insert(keyOf(place.x, place.y));
    const std::int32_t reach = ringReach(scale);
    // Whether a ring of a pixel near the plate covers any of it.
    const auto underRing = [&](const Rect& plate) {
        if (rings.empty()) return false;
        // Division drops the remainder, so the range is widened by a pixel at both ends and the
        // exact test below decides.
        const std::int32_t x0 = (plate.left - reach) / scale - 1;
        const std::int32_t x1 = (plate.right + reach) / scale + 1;
        const std::int32_t y0 = (plate.top - reach) / scale - 1;
        const std::int32_t y1 = (plate.bottom + reach) / scale + 1;
        for (std::int32_t y = std::max(y0, 0); y <= y1; ++y)
            for (std::int32_t x = std::max(x0, 0); x <= x1; ++x) {
                if (rings.count(keyOf(x, y)) == 0) continue;
                const Rect ring{x * scale - reach, y * scale - reach, (x + 1) * scale + reach,
                                (y + 1) * scale + reach};
                if (overlap(ring, plate)) return true;
            }
        return false;
    };
    forEachCell(grid, [&](const GridCell& cell) {
        const auto at = static_cast<std::size_t>(cell.number);
        if (at >= numbering_.size() || cell.width <= 0 || cell.height <= 0) return;
        const Rect drawn = plate(cell);
        // The plate starts on the separator itself, hence the + 1: a cell 5 wide at scale 2 has
        // room for 12 pixels.
        const bool fits = drawn.right - drawn.left <= (cell.width + 1) * scale &&
                          drawn.bottom - drawn.top <= (cell.height + 1) * scale;
        numbering_[at] = fits && !underRing(drawn) ? Numbering::Drawn : Numbering::LeftOut;
    });
}

std::vector<std::int32_t> CellNumbers::leftOut() const {
    std::vector<std::int32_t> cells;
    for (std::size_t n = 0; n < numbering_.size(); ++n)
        if (numbering_[n] == Numbering::LeftOut) cells.push_back(static_cast<std::int32_t>(n));
    return cells;
}

}  // namespace cellpack::annotated
