// SPDX-License-Identifier: MIT
// Turning test pixel tables straight into a Bitmap, for tests of the stages
// after decoding.
#pragma once

#include "bmp_writer.h"
#include "image/bitmap.h"
#include "sheet_text.h"

namespace cellpack::testing {

inline Bitmap bitmapOf(const PixelTable& table) {
    return Bitmap{table.width, table.height, PixelStore(table.pixels.begin(), table.pixels.end())};
}

inline Bitmap bitmapOf(const std::vector<std::string>& rows) {
    return bitmapOf(sheetFromText(rows));
}

}  // namespace cellpack::testing

namespace cellpack::testing {

// A sheet of exactly one cell whose interior is `interior` (rows of equal
// length, sheet characters), with the default key in the column right of it.
inline std::vector<std::string> singleCellSheet(const std::vector<std::string>& interior) {
    const std::size_t width = interior.empty() ? 0 : interior[0].size();
    const std::string key = ".3210";
    std::vector<std::string> rows;
    auto framed = [](char left, const std::string& middle, char right) {
        std::string row(1, left);
        row.append(middle);
        row.push_back(right);
        return row;
    };
    rows.push_back(framed('.', std::string(width, '-'), '.'));
    for (const std::string& line : interior) rows.push_back(framed('-', line, '-'));
    rows.push_back(framed('.', std::string(width, '-'), '-'));
    while (rows.size() < key.size()) rows.push_back(std::string(width + 2, '-'));
    for (std::size_t y = 1; y < key.size(); ++y) rows[y].back() = key[y];
    return rows;
}

}  // namespace cellpack::testing
