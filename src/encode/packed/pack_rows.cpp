// SPDX-License-Identifier: MIT
#include "encode/packed/pack_rows.h"

#include "encode/packed/pack_rows_with.h"

// x86-64 always has SSE2; GCC and Clang say so with __SSE2__, MSVC with _M_X64.
#if defined(__SSE2__) || defined(_M_X64)
#include "encode/packed/block_coder_sse2.h"
#else
#include "encode/packed/block_coder_portable.h"
#endif

namespace cellpack {
namespace {

#if defined(__SSE2__) || defined(_M_X64)
using FastestCoder = Sse2BlockCoder;
#else
using FastestCoder = PortableBlockCoder;
#endif

}  // namespace

CellPixels cellPixels(const Bitmap& bitmap, const SheetGrid& grid, std::int32_t i, std::int32_t j) {
    CellPixels pixels;
    // Separator j is the line to the left of column j, so the interior begins one pixel past it:
    // with separators at 0 and 9, column 1 starts at x = 10.
    pixels.sheetX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1;
    pixels.sheetY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1;
    // Stepping by the whole sheet's width keeps row(y) in the same cell. The origin points into
    // the bitmap's own pixels, so the bitmap must outlive the result.
    pixels.stride = bitmap.width;
    pixels.origin = rowPixels(bitmap, pixels.sheetY) + pixels.sheetX;
    return pixels;
}

void packCellRows(const CellJob& job, SheetProgress& progress, OffKeyPixels& offKey,
                  OffKeyTally* sheetTally) {
    // Resets offKey even for an empty box, so a caller can reuse one across cells; sheetTally only
    // accumulates.
    packed_detail::packCellRowsWith<FastestCoder>(job, progress, offKey, sheetTally);
}

}  // namespace cellpack
