// SPDX-License-Identifier: MIT
// Which cells the picture numbers. A cell's number stands on a plate at the
// grid crossing above and left of it; the picture draws it only where it
// can be read whole:
// - a cell 0 pixels wide or high (between two marks side by side, or in a
//   margin drawn in the separator colour, where such cells come by the
//   thousand) holds no pixel and gets no number, nor a mention;
// - a cell whose plate does not fit within the cell and the two grid lines,
//   or would lie under the ring of a pixel a warning names (which is drawn
//   over it), is left out in the picture and named in the legend instead,
//   so that no number shows cut to its last digits.
#pragma once

#include <cstdint>
#include <vector>

#include "encode/annotated/canvas.h"
#include "encode/annotated/font.h"
#include "image/bitmap.h"
#include "sheet/layout.h"

namespace cellpack::annotated {

// A cell of the grid: its number and interior in sheet coordinates, and the
// grid crossing above and left of it.
struct GridCell {
    std::int32_t number;
    std::int32_t cornerX;
    std::int32_t cornerY;
    std::int32_t width;
    std::int32_t height;
};

// Calls `visit` for every cell the grid's separators give, row by row.
template <class Visit>
void forEachCell(const SheetGrid& grid, Visit visit) {
    const auto columns = static_cast<std::int32_t>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(grid.columns, 0)),
        grid.columnSeparators.empty() ? 0 : grid.columnSeparators.size() - 1));
    const auto rows = static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(grid.rows, 0)),
                              grid.rowSeparators.empty() ? 0 : grid.rowSeparators.size() - 1));
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::int32_t top = grid.rowSeparators[static_cast<std::size_t>(i)];
        const std::int32_t height = grid.rowSeparators[static_cast<std::size_t>(i) + 1] - top - 1;
        for (std::int32_t j = 0; j < columns; ++j) {
            const std::int32_t left = grid.columnSeparators[static_cast<std::size_t>(j)];
            const std::int32_t width =
                grid.columnSeparators[static_cast<std::size_t>(j) + 1] - left - 1;
            visit(GridCell{i * columns + j, left, top, width, height});
        }
    }
}

// How far a warning's ring reaches out of its pixel's block at `scale`:
// max(1, scale / 4) against the block from scale 3 on, which is also how
// thick it is, and 2 below (1 pixel thick, 1 pixel away).
constexpr std::int32_t ringReach(std::int32_t scale) {
    return scale >= 3 ? (scale / 4 > 1 ? scale / 4 : 1) : 2;
}

enum class Numbering : std::uint8_t {
    None,     // 0 pixels wide or high: no number
    Drawn,    // on its plate
    LeftOut,  // named in the legend instead
};

// What becomes of each cell's number (indexed by cell number) at `scale`.
// The plates are placed from the corner of the magnified sheet, as the
// rings of `ringed` (the pixels the warnings name) are.
class CellNumbers {
public:
    CellNumbers(const SheetGrid& grid, const Bitmap& sheet, const std::vector<Place>& ringed,
                std::int32_t scale, const PixelFont& font);

    Numbering of(std::int32_t cell) const {
        const auto at = static_cast<std::size_t>(cell);
        return at < numbering_.size() ? numbering_[at] : Numbering::None;
    }
    // The plate of a cell drawn, relative to the sheet's corner.
    Rect plate(const GridCell& cell) const;
    std::vector<std::int32_t> leftOut() const;

private:
    std::int32_t scale_;
    const PixelFont& font_;
    std::vector<Numbering> numbering_;
};

}  // namespace cellpack::annotated
