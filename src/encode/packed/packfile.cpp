// SPDX-License-Identifier: MIT
#include "encode/packed/packfile.h"

namespace cellpack {

Status checkFormatLimits(const SheetGrid& grid) {
    std::string tooLarge;
    // 255 cells still fit; 256 would wrap to 0 in the header's count byte.
    if (grid.cells > kFieldLimit) {
        tooLarge = std::to_string(grid.cells) + " cells, but a packed cell file holds at most " +
                   std::to_string(kFieldLimit) + " cells";
    }
    // Both limits are tested before failing, so a sheet that breaks both gets one message with the
    // parts joined by "; ".
    if (grid.maxWidth > kFieldLimit || grid.maxHeight > kFieldLimit) {
        if (!tooLarge.empty()) tooLarge += "; ";
        tooLarge += "cells up to " + std::to_string(grid.maxWidth) + " x " +
                    std::to_string(grid.maxHeight) +
                    " pixels inside, but a packed cell file holds cells of at most " +
                    std::to_string(kFieldLimit) + " x " + std::to_string(kFieldLimit);
    }
    if (tooLarge.empty()) return {};
    return fail(tooLarge);
}

// Must count exactly the bytes that the encoding pass takes from its writer, since the buffer is
// allocated from this sum. One box 5 pixels wide and 3 high has 2 bytes a row, so the file is 4 +
// 4 + 2 * 3 = 14 bytes. Within the format's limits the sum stays far below what 32 bits hold.
std::int32_t computeFileSize(const SheetModel& model) {
    std::int32_t size = kHeaderSize;
    for (const CellBox& box : model.boxes) {
        size += kBoxSize;
        // An empty box still costs its four box bytes, but packCellRows writes no rows for it.
        if (!box.empty()) size += box.rowBytes * box.height;
    }
    return size;
}

void writeFileHeader(PackedWriter& writer, const SheetGrid& grid) {
    std::uint8_t* out = writer.take(kHeaderSize);
    out[0] = kFormatByte;
    // The casts keep only the low eight bits, so the grid must have passed checkFormatLimits
    // first.
    out[1] = static_cast<std::uint8_t>(grid.cells);
    out[2] = static_cast<std::uint8_t>(grid.maxWidth);
    out[3] = static_cast<std::uint8_t>(grid.maxHeight);
}

void writeCellBox(PackedWriter& writer, const CellBox& box) {
    std::uint8_t* out = writer.take(kBoxSize);
    // An empty cell's raw fields would not fit the bytes; 00 00 00 00 tells
    // a reader that no packed rows follow.
    const bool empty = box.empty();
    out[0] = empty ? 0 : static_cast<std::uint8_t>(box.minx);
    out[1] = empty ? 0 : static_cast<std::uint8_t>(box.miny);
    out[2] = empty ? 0 : static_cast<std::uint8_t>(box.width);
    out[3] = empty ? 0 : static_cast<std::uint8_t>(box.height);
}

std::vector<std::uint8_t> emptyCellFile(std::int32_t cells, std::int32_t maxWidth,
                                        std::int32_t maxHeight) {
    SheetGrid header;
    header.cells = cells;
    header.maxWidth = maxWidth;
    header.maxHeight = maxHeight;
    // Exactly the header and the box records, as empty cells have no rows: 2 cells make 4 + 4 * 2
    // = 12 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kHeaderSize + kBoxSize * cells));
    PackedWriter out(bytes);
    writeFileHeader(out, header);
    for (std::int32_t k = 0; k < cells; ++k) writeCellBox(out, CellBox{});
    return bytes;
}

void writeCellFile(std::span<const std::uint8_t> buffer, OutputFile& out) {
    out.view(buffer);
}

}  // namespace cellpack
