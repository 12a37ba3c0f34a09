#include "encode/encode.h"

namespace cellpack {

CellBox trimCell(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                 std::int32_t i, std::int32_t j) {
    const std::int32_t width = interiorWidth(grid, j);
    const std::int32_t height = interiorHeight(grid, i);
    const std::int32_t originX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1;
    const std::int32_t originY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1;

    CellBox box;
    box.minx = width;
    box.miny = height;
    box.maxx = -1;
    box.maxy = -1;
    for (std::int32_t y = 0; y < height; ++y) {
        const COLORREF* row = rowPixels(bitmap, originY + y) + originX;
        for (std::int32_t x = 0; x < width; ++x) {
            if (row[x] == key.separator) continue;
            if (x > box.maxx) box.maxx = x;
            if (x < box.minx) box.minx = x;
            if (y > box.maxy) box.maxy = y;
            if (y < box.miny) box.miny = y;
        }
    }
    box.width = box.maxx - box.minx + 1;
    box.height = box.maxy - box.miny + 1;
    box.rowBytes = (box.width + 3) / 4;
    return box;
}

PixelCode codePixel(const KeyColours& key, COLORREF colour) {
    if (colour == key.code3) return {3, '3'};
    if (colour == key.code2) return {2, '2'};
    if (colour == key.code1) return {1, '1'};
    if (colour == key.code0) return {0, '0'};
    return {0, 'X'};
}

void packCellRows(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                  std::int32_t i, std::int32_t j, const CellBox& box,
                  std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& console) {
    const std::int32_t originX = grid.columnSeparators[static_cast<std::size_t>(j)] + 1 + box.minx;
    const std::int32_t originY = grid.rowSeparators[static_cast<std::size_t>(i)] + 1 + box.miny;
    const PixelCode padding = codePixel(key, key.code0);
    for (std::int32_t r = 0; r < box.height; ++r) {
        const COLORREF* row = rowPixels(bitmap, originY + r) + originX;
        for (std::int32_t b = 0; b < box.rowBytes; ++b) {
            std::uint8_t byte = 0;
            for (std::int32_t k = 0; k < 4; ++k) {
                const std::int32_t x = 4 * b + k;
                const PixelCode pixel = x < box.width ? codePixel(key, row[x]) : padding;
                console.put(pixel.preview);
                byte = static_cast<std::uint8_t>(byte | pixel.code << (6 - 2 * k));
            }
            buffer[static_cast<std::size_t>(writePosition)] = byte;
            ++writePosition;
        }
        console.endLine();
    }
}

}  // namespace cellpack
