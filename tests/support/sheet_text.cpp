// SPDX-License-Identifier: MIT
#include "sheet_text.h"

#include <cstdio>
#include <cstdlib>

namespace cellpack::testing {

// Turns sheets drawn as text into pixel tables and holds one worked example in four matching
// forms: the drawn sheet, its packed bytes, the warning and the report. Text rows go through the
// character lookup one pixel at a time, and a malformed fixture aborts the test program. The four
// forms are written out by hand, so a change to a drawn cell has to be carried into the other
// three.
std::uint32_t colourOfChar(char c) {
    switch (c) {
        case '.':
            return kMagenta;
        case '3':
            return kBlack;
        case '2':
            return kGrey;
        case '1':
            return kLightGrey;
        case '0':
            return kWhite;
        case '-':
            return kBlue;
        case '?':
            return kRed;
    }
    std::fprintf(stderr, "unknown sheet character '%c'\n", c);
    std::abort();
}

// The first row sets the width that all others must match; no rows give a 0 x 0 table.
PixelTable sheetFromText(const std::vector<std::string>& rows) {
    PixelTable table;
    table.height = static_cast<std::int32_t>(rows.size());
    table.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const std::string& row : rows) {
        // Checked before the row is appended, since a short row would shift every later pixel.
        if (static_cast<std::int32_t>(row.size()) != table.width) {
            std::fprintf(stderr, "sheet rows differ in length\n");
            std::abort();
        }
        // Pixels lie row after row: in a sheet 15 wide, (4, 3) is at index 3 * 15 + 4 = 49.
        for (char c : row) table.pixels.push_back(colourOfChar(c));
    }
    return table;
}

// Adjacent literals join into one row and the comma ends it, so a lost comma merges two rows and
// trips the length check in sheetFromText.
std::vector<std::string> workedExampleText() {
    // Columns: x = 0 (marks), cell column 0, x = 7 (marks), cell column 1,
    // x = 14 (key).
    return {
        "."
        "------"
        "."
        "------"
        ".",  // y = 0: column marks at x = 0, 7, 14
        "-"
        "......"
        "."
        "...3.."
        "3",
        "-"
        ".32103"
        "."
        "...3.."
        "2",
        "-"
        ".2.?12"
        "."
        "......"
        "1",
        "-"
        ".10001"
        "."
        "......"
        "0",
        "-"
        "......"
        "."
        "......"
        "-",
        "."
        "------"
        "-"
        "------"
        "-",  // y = 6: row mark
        "-"
        "......"
        "."
        "333333"
        "-",
        "-"
        "......"
        "."
        "3....3"
        "-",
        "-"
        "..0123"
        "."
        "3.00.3"
        "-",
        "-"
        "......"
        "."
        "3....3"
        "-",
        "-"
        "......"
        "."
        "333333"
        "-",
        "."
        "------"
        "-"
        "------"
        "-",  // y = 12: row mark
    };
}

const std::vector<std::uint8_t>& workedExampleFile() {
    // Each record is minx, miny, width, height, then rows of 2-bit codes, leftmost in the high
    // bits, padded to whole bytes: 0xE4, 0xC0 is 3210 3000, five codes and three of padding.
    static const std::vector<std::uint8_t> bytes = {
        0x02, 0x04, 0x06, 0x05,                                      // header
        0x01, 0x01, 0x05, 0x03, 0xE4, 0xC0, 0x81, 0x80, 0x40, 0x40,  // cell 0
        0x03, 0x00, 0x01, 0x02, 0xC0, 0xC0,                          // cell 1
        0x02, 0x02, 0x04, 0x01, 0x1B,                                // cell 2
        0x00, 0x00, 0x06, 0x05, 0xFF, 0xF0, 0xC0, 0x30, 0xC0, 0x30,  // cell 3
        0xC0, 0x30, 0xFF, 0xF0,
    };
    return bytes;
}

std::string workedExampleWarning(const std::string& sheetPath) {
    const std::string sheetName =
        sheetPath == "-" ? std::string("(standard input)") : "'" + sheetPath + "'";
    return "cellpack: warning: 1 pixel in 1 cell of " + sheetName +
           " is of none of the five key colours (at (4, 3) on the sheet, cell #0 at (3, 2)): "
           "#FF0000, nearest to code 2 #808080; it packs as code 0 and shows as X\n";
}

std::string workedExampleReport() {
    // Rows print with their padding, so cell 0, 5 wide, shows 8 digits. X marks both holes and the
    // red pixel, which all pack as 0.
    return "sheet.bmp\n"
           "cells.bin\n"
           "Creating Main Bitmap\n"
           "counting columns\n"
           "2 columns\n"
           "counting rows\n"
           "2 rows\n"
           "4 cells\n"
           "5 is the max height\n"
           "6 is the max width\n"
           "Cell #0:\nminx=1\nminy=1\nmaxx=5\nmaxy=3\n"
           "32103000\n2XX12000\n10001000\n"
           "Cell #1:\nminx=3\nminy=0\nmaxx=3\nmaxy=1\n"
           "3000\n3000\n"
           "Cell #2:\nminx=2\nminy=2\nmaxx=5\nmaxy=2\n"
           "0123\n"
           "Cell #3:\nminx=0\nminy=0\nmaxx=5\nmaxy=4\n"
           "33333300\n3XXXX300\n3X00X300\n3XXXX300\n33333300\n";
}

}  // namespace cellpack::testing
