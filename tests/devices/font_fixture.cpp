// SPDX-License-Identifier: MIT
// The device test's font on the build machine, from the sheet as drawn
// (tests/support/sheet_text.h: a character a pixel), not through cellpack:
//   font_fixture sheet SHEET.txt OUT.bmp
//       writes the sheet as the BMP that cellpack packs;
//   font_fixture draw SHEET.txt METRICS
//       draws TEXT_DRAWN_LINE (text_line.h) as draw_text_main.c prints it, each
//       character's cell copied from the drawing at the pen, its pixels of
//       codes 1 to 3 and no others, the pen moved by the character's
//       advance and a '\n' starting the next line;
//   font_fixture draw-bmp SHEET.bmp METRICS
//       the same with TEXT_TINY_LINE for a sheet that cellpack generated
//       from a font (--sheet-out), read back from its BMP file here: each
//       pixel is the character of its colour in the sheet's key (the top
//       five pixels of the rightmost column), so the grid and the ink are
//       read as a drawn sheet's, without cellpack's decoder.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "encode/c_source/metrics_file.h"
#include "sheet_text.h"
#include "text_line.h"

namespace {

std::string readText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Where each cell's interior starts: after each mark of row 0 but the last
// (the key's column), and of column 0 but the last, row by row.
struct Grid {
    std::vector<std::int32_t> columns;
    std::vector<std::int32_t> rows;
};

// The pixels of an uncompressed 24-bit BMP, as --sheet-out writes it, as
// text rows: '.' for the separator colour, '3' to '0' for the code colours
// and '-' for any other. Empty when the file is no such BMP.
std::vector<std::string> bmpAsText(const std::string& file) {
    const auto byte = [&](std::size_t at) {
        return at < file.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(file[at]))
                                : 0u;
    };
    const auto word = [&](std::size_t at) {
        return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
    };
    if (file.size() < 54 || file.compare(0, 2, "BM") != 0 || (byte(28) | byte(29) << 8) != 24 ||
        word(30) != 0)
        return {};
    const auto width = static_cast<std::int32_t>(word(18));
    const auto stored = static_cast<std::int32_t>(word(22));
    const std::int32_t height = stored < 0 ? -stored : stored;
    const std::size_t pitch = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (width < 1 || height < 5 ||
        word(10) + pitch * static_cast<std::size_t>(height) > file.size())
        return {};
    const auto colour = [&](std::int32_t x, std::int32_t y) {
        const std::int32_t row = stored < 0 ? y : height - 1 - y;
        const std::size_t at =
            word(10) + pitch * static_cast<std::size_t>(row) + static_cast<std::size_t>(x) * 3;
        return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16;
    };
    std::vector<std::uint32_t> key;
    for (std::int32_t y = 0; y < 5; ++y) key.push_back(colour(width - 1, y));
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < height; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            std::size_t k = 0;
            while (k < key.size() && key[k] != c) ++k;
            row.push_back(k < key.size() ? ".3210"[k] : '-');
        }
        rows.push_back(row);
    }
    return rows;
}

Grid gridOf(const std::vector<std::string>& sheet) {
    Grid grid;
    for (std::size_t x = 0; x + 1 < sheet[0].size(); ++x)
        if (sheet[0][x] == '.') grid.columns.push_back(static_cast<std::int32_t>(x) + 1);
    for (std::size_t y = 0; y + 1 < sheet.size(); ++y)
        if (sheet[y][0] == '.') grid.rows.push_back(static_cast<std::int32_t>(y) + 1);
    return grid;
}

int draw(const std::vector<std::string>& sheet, const cellpack::TextMetrics& metrics,
         const char* text, std::int32_t firstBaseline) {
    const Grid grid = gridOf(sheet);
    std::vector<std::string> screen(TEXT_HEIGHT, std::string(TEXT_WIDTH, '.'));
    std::int32_t pen = TEXT_LEFT;
    std::int32_t baseline = firstBaseline;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto code = static_cast<std::int32_t>(static_cast<unsigned char>(*c));
        if (code == '\n') {
            pen = TEXT_LEFT;
            baseline += metrics.lineHeight;
            continue;
        }
        std::size_t n = 0;
        while (n < metrics.codes.size() && metrics.codes[n] != code) ++n;
        if (n == metrics.codes.size()) continue;
        const std::int32_t left = grid.columns[n % grid.columns.size()];
        const std::int32_t top = grid.rows[n / grid.columns.size()];
        for (std::int32_t y = 0; y < metrics.cellHeight; ++y) {
            for (std::int32_t x = 0; x < metrics.cellWidth; ++x) {
                const char pixel =
                    sheet[static_cast<std::size_t>(top + y)][static_cast<std::size_t>(left + x)];
                if (pixel < '1' || pixel > '3') continue;
                const std::int32_t sx = pen - metrics.originX + x;
                const std::int32_t sy = baseline - metrics.baseline + y;
                if (sx < 0 || sx >= TEXT_WIDTH || sy < 0 || sy >= TEXT_HEIGHT) {
                    std::fprintf(stderr, "the text runs off the screen at (%d, %d)\n", sx, sy);
                    return 1;
                }
                screen[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)] = pixel;
            }
        }
        pen += metrics.advances[n];
    }
    std::printf("begin\n");
    for (const std::string& row : screen) std::printf("%s\n", row.c_str());
    std::printf("end\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && mode == "sheet") {
        cellpack::testing::writeBinaryFile(
            argv[3], cellpack::testing::encodeBmp(
                         cellpack::testing::sheetFromText(linesOf(readText(argv[2])))));
        return 0;
    }
    if (argc == 4 && (mode == "draw" || mode == "draw-bmp")) {
        const cellpack::Result<cellpack::MetricsFile> metrics =
            cellpack::parseMetricsText(readText(argv[3]), argv[3]);
        if (!metrics) {
            std::fprintf(stderr, "%s\n", metrics.error().c_str());
            return 1;
        }
        if (mode == "draw")
            return draw(linesOf(readText(argv[2])), metrics->metrics, TEXT_DRAWN_LINE,
                        TEXT_DRAWN_BASELINE);
        const std::vector<std::string> sheet = bmpAsText(readText(argv[2]));
        if (sheet.empty()) {
            std::fprintf(stderr, "%s is no 24-bit BMP sheet\n", argv[2]);
            return 1;
        }
        return draw(sheet, metrics->metrics, TEXT_TINY_LINE, TEXT_TINY_BASELINE);
    }
    std::fprintf(stderr,
                 "usage: font_fixture sheet SHEET.txt OUT.bmp | draw SHEET.txt METRICS | "
                 "draw-bmp SHEET.bmp METRICS\n");
    return 2;
}
