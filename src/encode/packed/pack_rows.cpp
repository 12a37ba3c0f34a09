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

void packCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                  std::int32_t i, std::int32_t j, const CellBox& box,
                  std::span<std::uint8_t> buffer, std::int32_t& writePosition,
                  SheetProgress& progress, OffKeyPixels& offKey, OffKeyTally* sheetTally) {
    packed_detail::packCellRowsWith<FastestCoder>(bitmap, grid, key, i, j, box, buffer,
                                                  writePosition, progress, offKey, sheetTally);
}

}  // namespace cellpack
