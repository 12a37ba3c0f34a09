// SPDX-License-Identifier: MIT
// packCellRows for a given block coder. Internal to src/encode/packed: the
// tool uses the fastest coder its processor has (pack_rows.cpp), and the
// tests hold the portable coder to the same results on x86-64 too.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>

#include "encode/packed/block_coder.h"
#include "encode/packed/pack_rows.h"

namespace cellpack::packed_detail {

// Where a cell's off-key pixels go: the cell's own count and first pixel,
// and each pixel to the sheet's tally when there is one.
struct OffKeyNotes {
    OffKeyPixels& cell;
    OffKeyTally* sheet;
    std::int32_t originX;  // the cell's local (0, 0) on the sheet
    std::int32_t originY;
};

// Adds the pixels of one block's off-key mask; `x` and `y` are the block's
// first pixel in the cell's own coordinates.
inline void noteOffKey(std::uint32_t mask, const Colour* pixels, std::int32_t x, std::int32_t y,
                       OffKeyNotes& notes) {
    OffKeyPixels& offKey = notes.cell;
    if (offKey.count == 0) {
        const int first = std::countr_zero(mask);
        offKey.x = x + first;
        offKey.y = y;
        offKey.colour = pixels[first];
    }
    offKey.count += std::popcount(mask);
    if (notes.sheet == nullptr) return;
    for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1) {
        const int k = std::countr_zero(rest);
        notes.sheet->add(notes.originX + x + k, notes.originY + y, pixels[k]);
    }
}

// Each packed row is coded a block of 16 pixels at a time, its preview
// characters written straight into the report's line. The row's last,
// partial block is coded from a copy whose positions past the box hold the
// code0 colour, which is how padding positions are coded; only the row's
// own positions of it are kept. The blocks' off-key masks are kept for the
// row and looked at once it is done, so a clean row costs one store per
// block and no branch, and no pixel is read twice. Without kPreview no
// preview character is made and the progress hears of no row.
template <class Coder, bool kPreview>
void packRowsWith(const CellJob& job, SheetProgress& progress, OffKeyPixels& offKey,
                  OffKeyTally* sheetTally) {
    const CellBox& box = job.box;
    OffKeyNotes notes{offKey, sheetTally, job.pixels.sheetX, job.pixels.sheetY};
    // The cell's rows are one run of bytes in the file: taken at once, so
    // the loop below moves a local pointer and the writer's position is
    // touched once per cell.
    std::uint8_t* out = job.out.take(box.height * box.rowBytes);
    const Colour* row = job.pixels.row(box.miny) + box.minx;
    const std::ptrdiff_t stride = job.pixels.stride;
    const std::int32_t positions = 4 * box.rowBytes;
    const std::int32_t fullBlocks = box.width / kBlock;
    const std::int32_t tailPixels = box.width - fullBlocks * kBlock;
    const std::int32_t tailPositions = positions - fullBlocks * kBlock;  // 0 or 4 .. 16
    const std::int32_t blocks = fullBlocks + (tailPositions > 0 ? 1 : 0);
    const Coder coder(job.key);
    Colour tail[kBlock];
    std::fill_n(tail, kBlock, job.key.code0);
    // A packed box is at most 255 pixels wide, 16 blocks; a wider one (not
    // in a packed cell file, but possible in a test) notes each block's
    // pixels as it goes.
    constexpr std::int32_t kMasks = 16;
    std::uint32_t masks[kMasks];
    const bool keepMasks = blocks <= kMasks;
    for (std::int32_t r = 0; r < box.height; ++r, row += stride, out += box.rowBytes) {
        char* preview = kPreview ? progress.previewRow(positions) : nullptr;
        std::uint32_t anyOffKey = 0;
        for (std::int32_t b = 0; b < fullBlocks; ++b) {
            const std::uint32_t mask = coder.template code<kPreview>(
                row + b * kBlock, kPreview ? preview + b * kBlock : nullptr,
                out + b * (kBlock / 4));
            if (keepMasks) {
                masks[b] = mask;
            } else if (mask != 0) {
                noteOffKey(mask, row + b * kBlock, box.minx + b * kBlock, box.miny + r, notes);
            }
            anyOffKey |= mask;
        }
        if (tailPositions > 0) {
            const std::int32_t done = fullBlocks * kBlock;
            std::copy_n(row + done, tailPixels, tail);
            char tailPreview[kBlock];
            std::uint8_t tailBytes[kBlock / 4];
            const std::uint32_t mask = coder.template code<kPreview>(tail, tailPreview, tailBytes);
            if (keepMasks) {
                masks[fullBlocks] = mask;
            } else if (mask != 0) {
                noteOffKey(mask, row + done, box.minx + done, box.miny + r, notes);
            }
            anyOffKey |= mask;
            if constexpr (kPreview) std::copy_n(tailPreview, tailPositions, preview + done);
            std::copy_n(tailBytes, tailPositions / 4, out + done / 4);
        }
        if (keepMasks && anyOffKey != 0) {
            for (std::int32_t b = 0; b < blocks; ++b) {
                if (masks[b] != 0)
                    noteOffKey(masks[b], row + b * kBlock, box.minx + b * kBlock, box.miny + r,
                               notes);
            }
        }
        if constexpr (kPreview) progress.previewRowDone();
    }
}

// A progress that shows no cell (the report asked away) gets no preview
// rows: building them would be work thrown away.
template <class Coder>
void packCellRowsWith(const CellJob& job, SheetProgress& progress, OffKeyPixels& offKey,
                      OffKeyTally* sheetTally) {
    offKey = OffKeyPixels{};
    if (job.box.height <= 0) return;
    if (progress.showsCells()) {
        packRowsWith<Coder, true>(job, progress, offKey, sheetTally);
    } else {
        packRowsWith<Coder, false>(job, progress, offKey, sheetTally);
    }
}

}  // namespace cellpack::packed_detail
