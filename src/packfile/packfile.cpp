/*
 * Turns a laid-out sheet into the bytes of the packed format and saves them. A grid must pass the
 * limit check before it is written, because the header and box writers narrow their values to one
 * byte. The sizing pass then gives the buffer length, and both writers append through one shared
 * write position.
 */
#include "packfile/packfile.h"

#include "output/file_output.h"

namespace cellpack {

std::string checkFormatLimits(const SheetGrid& grid) {
    std::string tooLarge;
    auto check = [&](std::int32_t value, const char* what) {
        // 255 still fits and 256 is named: 300 cells with a max width of 260 give "300 cells, 260
        // is the max width".
        if (value <= kFieldLimit) return;
        if (!tooLarge.empty()) tooLarge += ", ";
        tooLarge += std::to_string(value) + what;
    };
    check(grid.cells, " cells");
    check(grid.maxWidth, " is the max width");
    check(grid.maxHeight, " is the max height");
    if (tooLarge.empty()) return {};
    return tooLarge + " (a packed cell file holds at most 255 of each)";
}

std::int32_t computeFileSize(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key) {
    std::int32_t size = 4;
    for (std::int32_t i = 0; i < grid.rows; ++i) {
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            // Counted before trimming, since an empty cell still has its box bytes: one empty cell
            // and one with 3 rows of 5 bytes make 4 + 8 + 15 = 27.
            size += 4;
            const CellBox box = trimCell(bitmap, grid, key, i, j);
            if (!box.empty()) size += box.rowBytes * box.height;
        }
    }
    return size;
}

void writeFileHeader(std::span<std::uint8_t> buffer, std::int32_t& writePosition,
                     const SheetGrid& grid) {
    std::uint8_t* out = buffer.data() + writePosition;
    out[0] = kFormatByte;
    out[1] = static_cast<std::uint8_t>(grid.cells);
    out[2] = static_cast<std::uint8_t>(grid.maxWidth);
    out[3] = static_cast<std::uint8_t>(grid.maxHeight);
    writePosition += 4;
}

void writeCellBox(std::span<std::uint8_t> buffer, std::int32_t& writePosition, const CellBox& box) {
    // The buffer must have 4 bytes left from writePosition on.
    std::uint8_t* out = buffer.data() + writePosition;
    // An empty cell's raw fields would not fit the bytes; 00 00 00 00 tells
    // a reader that no packed rows follow.
    const bool empty = box.empty();
    out[0] = empty ? 0 : static_cast<std::uint8_t>(box.minx);
    out[1] = empty ? 0 : static_cast<std::uint8_t>(box.miny);
    out[2] = empty ? 0 : static_cast<std::uint8_t>(box.width);
    out[3] = empty ? 0 : static_cast<std::uint8_t>(box.height);
    writePosition += 4;
}

std::string writeCellFile(const char* path, std::span<const std::uint8_t> buffer) {
    return replaceFileContent(path, buffer);
}

}  // namespace cellpack
