// SPDX-License-Identifier: MIT
// Writes the seed corpus of the BMP and sheet fuzzers: small pictures and a
// few cell sheets in every form the test writer knows, one file each, into
// the folder named on the command line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp_forms.h"
#include "bmp_writer.h"
#include "sheet_text.h"

namespace {

using cellpack::testing::PixelTable;

// A sheet of `columns` x `rows` cells of `cellWidth` x `cellHeight` pixels,
// as text: marks in row 0 and column 0 with '-' between them, the default
// key in the rightmost column, and each cell drawn in a pattern of its own
// (every fifth cell left empty, now and then a pixel outside the key).
std::vector<std::string> gridSheetText(int columns, int rows, int cellWidth, int cellHeight) {
    const int width = columns * (cellWidth + 1) + 1;
    const int height = std::max(rows * (cellHeight + 1) + 1, 5);
    std::vector<std::string> text(static_cast<std::size_t>(height),
                                  std::string(static_cast<std::size_t>(width), '.'));
    auto at = [&](int x, int y) -> char& {
        return text[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    for (int x = 0; x < width; ++x) at(x, 0) = x % (cellWidth + 1) == 0 ? '.' : '-';
    for (int y = 1; y < height; ++y)
        at(0, y) = y % (cellHeight + 1) == 0 && y <= rows * (cellHeight + 1) ? '.' : '-';
    for (int y = 1; y < height; ++y) at(width - 1, y) = y <= 4 ? "3210"[y - 1] : '-';
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int cell = i * columns + j;
            if (cell % 5 == 4) continue;
            for (int y = 0; y < cellHeight; ++y) {
                for (int x = 0; x < cellWidth; ++x) {
                    const int value = (x * (cell + 1) + y * 3 + cell) % 7;
                    if (value >= 4 && (x + y + cell) % 2 == 0) continue;
                    char& pixel = at(1 + j * (cellWidth + 1) + x, 1 + i * (cellHeight + 1) + y);
                    pixel = value == 6 && cell % 3 == 1 ? '?' : "3210"[value % 4];
                }
            }
        }
    }
    return text;
}

int paletteBitsFor(std::uint32_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    return 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_bmp_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Picture {
        std::int32_t width, height;
        std::uint32_t colours;
    };
    int written = 0;
    for (const Picture& picture : {Picture{1, 1, 2}, Picture{5, 3, 2}, Picture{13, 4, 4},
                                   Picture{9, 6, 8}, Picture{33, 2, 8}}) {
        const PixelTable table =
            cellpack::testing::purePatternTable(picture.width, picture.height, picture.colours);
        for (const auto& form :
             cellpack::testing::readableBmpForms(paletteBitsFor(picture.colours))) {
            const std::string path = folder + "/seed-" + std::to_string(written++) + ".bmp";
            cellpack::testing::writeBinaryFile(path,
                                               cellpack::testing::encodeBmp(table, form.options));
        }
    }
    std::vector<std::vector<std::string>> sheets = {cellpack::testing::workedExampleText(),
                                                    gridSheetText(1, 1, 1, 1),
                                                    gridSheetText(3, 2, 4, 3),
                                                    gridSheetText(5, 1, 9, 2),
                                                    gridSheetText(2, 4, 3, 6),
                                                    gridSheetText(4, 4, 2, 2)};
    int sheetsWritten = 0;
    for (const auto& text : sheets) {
        const PixelTable table = cellpack::testing::sheetFromText(text);
        for (const auto& form : cellpack::testing::readableBmpForms(4)) {
            const std::string path = folder + "/sheet-" + std::to_string(sheetsWritten++) + ".bmp";
            cellpack::testing::writeBinaryFile(path,
                                               cellpack::testing::encodeBmp(table, form.options));
        }
    }
    written += sheetsWritten;
    std::printf("wrote %d seeds to %s\n", written, folder.c_str());
    return 0;
}
