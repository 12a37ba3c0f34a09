// SPDX-License-Identifier: MIT
// Writes the example sheets into a folder:
//   worked-example.bmp  the 15 x 13 sheet of four cells used throughout the docs
//   icons.bmp           20 four-tone icons of mixed sizes on a 5 x 4 grid
//   sprites.png         8 animation frames drawn on a transparent background,
//                       with code 0 transparent in the key (PNG builds only)
//   mistakes.bmp        six glyphs with three slips on purpose: a column mark
//                       two pixels wide, a stroke across a grid line and a
//                       pixel of no key colour, for the annotated picture
// Usage: make_examples FOLDER
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "sheet_text.h"
#if CELLPACK_HAS_PNG
#include "png_writer.h"
#endif

namespace {

using cellpack::testing::colourOfChar;
using cellpack::testing::PixelTable;

// An icon paints one character per pixel of its own w x h canvas; '.' is
// left empty. Coordinates u, v run from -1 to 1 across the canvas.
struct Icon {
    int width;
    int height;
    std::function<char(double u, double v)> paint;
};

char ringed(double distance, double radius, char fill) {
    if (distance > radius) return '.';
    return distance > radius - 0.28 ? '3' : fill;
}

std::vector<Icon> icons() {
    const double pi = 3.14159265358979;
    return {
        {12, 12,
         [](double u, double v) {  // ball with a highlight
             if (std::hypot(u + 0.35, v + 0.35) < 0.25) return '0';
             return ringed(std::hypot(u, v), 1.0, '1');
         }},
        {10, 10, [](double u, double v) { return ringed(std::fabs(u) + std::fabs(v), 1.0, '2'); }},
        {14, 9,
         [](double u, double v) {  // battery, two thirds full
             if (u > 0.85) return std::fabs(v) < 0.4 ? '3' : '.';
             if (std::fabs(u) > 0.7 || std::fabs(v) > 0.62) return '3';
             return u < 0.2 ? '2' : '0';
         }},
        {9, 9,
         [](double u, double v) {  // plus
             return std::fabs(u) < 0.3 || std::fabs(v) < 0.3 ? '3' : '.';
         }},
        {11, 11,
         [](double u, double v) {  // cross
             return std::fabs(std::fabs(u) - std::fabs(v)) < 0.3 ? '2' : '.';
         }},
        {13, 12,
         [](double u, double v) {  // heart
             const double x = u * 1.3, y = -v * 1.3 + 0.2;
             const double f = std::pow(x * x + y * y - 1, 3) - x * x * y * y * y;
             return f < -0.15 ? '1' : (f < 0 ? '3' : '.');
         }},
        {12, 10,
         [](double u, double v) {  // house
             if (v < 0) return std::fabs(u) < 1 + v ? (std::fabs(u) > 0.75 + v ? '3' : '2') : '.';
             if (std::fabs(u) > 0.7) return '.';
             return std::fabs(u) < 0.2 && v > 0.3 ? '0' : '1';
         }},
        {10, 12,
         [](double u, double v) {  // arrow up
             if (v < 0) return std::fabs(u) < 1 + v ? '3' : '.';
             return std::fabs(u) < 0.35 ? '2' : '.';
         }},
        {12, 12,
         [](double u, double v) {  // smiley
             const double r = std::hypot(u, v);
             if (r > 1) return '.';
             if (r > 0.8) return '3';
             if (std::hypot(std::fabs(u) - 0.35, v + 0.3) < 0.17) return '3';
             if (v > 0.15 && std::fabs(r - 0.5) < 0.12) return '3';
             return '1';
         }},
        {8, 8,
         [](double u, double v) {  // checkerboard
             return ((u < 0) != (v < 0)) ? '3' : '0';
         }},
        {14, 6,
         [](double u, double) {  // four-tone bar
             return "3210"[std::min(3, static_cast<int>((u + 1) * 2))];
         }},
        {11, 11,
         [](double u, double v) {  // crescent moon
             if (std::hypot(u, v) > 1) return '.';
             return std::hypot(u - 0.45, v - 0.2) < 0.75 ? '.' : '2';
         }},
        {9, 12,
         [](double u, double v) {  // hourglass
             if (std::fabs(v) > 0.85) return '3';
             return std::fabs(u) < std::fabs(v) ? (v > 0 ? '1' : '0') : '.';
         }},
        {14, 10,
         [pi](double u, double v) {  // wave
             return std::fabs(v - 0.8 * std::sin(u * pi)) < 0.25 ? '3' : '.';
         }},
        {10, 12,
         [](double u, double v) {  // letter L
             return (u < -0.4 || v > 0.6) ? '3' : '.';
         }},
        {12, 12,
         [](double u, double v) {  // letter T
             return (v < -0.6 || std::fabs(u) < 0.2) ? '2' : '.';
         }},
        {12, 10,
         [](double u, double v) {  // check mark
             const bool shortStroke = u < -0.2 && std::fabs(v - (u + 0.6)) < 0.3;
             const bool longStroke = u >= -0.3 && std::fabs(v - (-1.2 * u + 0.25)) < 0.3;
             return shortStroke || longStroke ? '3' : '.';
         }},
        {13, 13,
         [](double u, double v) {  // ring with a dot
             const double r = std::hypot(u, v);
             return r < 0.3 ? '3' : (std::fabs(r - 0.85) < 0.15 ? '2' : '.');
         }},
        {6, 6, [](double, double) { return '1'; }},  // small tile
        {1, 1, [](double, double) { return '3'; }},  // single dot
    };
}

constexpr int kColumns = 5;
constexpr int kRows = 4;

// Cell interiors are the largest icon of their column and row plus a
// margin, so icons sit at varied offsets inside their cells.
PixelTable iconSheet() {
    const std::vector<Icon> all = icons();
    std::vector<int> widths(kColumns, 0), heights(kRows, 0);
    for (int n = 0; n < kColumns * kRows; ++n) {
        widths[n % kColumns] = std::max(widths[n % kColumns], all[n].width + 2);
        heights[n / kColumns] = std::max(heights[n / kColumns], all[n].height + 2);
    }
    std::vector<int> columnAt{0}, rowAt{0};
    for (int w : widths) columnAt.push_back(columnAt.back() + w + 1);
    for (int h : heights) rowAt.push_back(rowAt.back() + h + 1);

    const int sheetWidth = columnAt.back() + 1;  // the last column line holds the key
    const int sheetHeight = rowAt.back() + 1;
    std::vector<std::string> rows(sheetHeight, std::string(sheetWidth, '.'));
    for (int x = 0; x < sheetWidth; ++x) rows[0][x] = '-';
    for (int y = 0; y < sheetHeight; ++y) rows[y][0] = '-';
    for (int x : columnAt) rows[0][x] = '.';
    for (int y : rowAt) rows[y][0] = '.';
    rows[0][sheetWidth - 1] = '.';
    for (int k = 1; k <= 4; ++k) rows[k][sheetWidth - 1] = "3210"[k - 1];

    for (int n = 0; n < kColumns * kRows; ++n) {
        const Icon& icon = all[n];
        const int i = n / kColumns, j = n % kColumns;
        // Alternate the placement so boxes start at different offsets.
        const int left = columnAt[j] + 1 + (n % 3 == 0 ? 0 : (widths[j] - icon.width) / 2);
        const int top = rowAt[i] + 1 + (n % 2 == 0 ? 1 : (heights[i] - icon.height));
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) {
                const double u = icon.width == 1 ? 0 : 2.0 * x / (icon.width - 1) - 1;
                const double v = icon.height == 1 ? 0 : 2.0 * y / (icon.height - 1) - 1;
                rows[top + y][left + x] = icon.paint(u, v);
            }
    }
    return cellpack::testing::sheetFromText(rows);
}

#if CELLPACK_HAS_PNG
constexpr int kFrame = 16;
constexpr int kFrameColumns = 4;
constexpr int kFrameRows = 2;

// One pixel of frame `f` as a key character: '3' outline, '2' body, '1'
// shine, '0' transparent. Row 0 is a slime squashing and stretching as it
// hops, row 1 a coin turning.
char spritePixel(int row, int f, double u, double v) {
    const double pi = 3.14159265358979;
    if (row == 0) {
        const double squash = std::sin(f * pi / 2) * 0.18;
        const double rx = 0.8 + squash, ry = 0.62 - squash;
        const double cy = 0.95 - ry;  // standing on the frame's floor
        const double r = std::hypot(u / rx, (v - cy) / ry);
        if (r > 1) return '0';
        if (r > 0.8) return '3';
        if (std::hypot(std::fabs(u) - 0.3 * rx, v - cy + 0.15) < 0.1) return '3';  // eyes
        return std::hypot(u + 0.35 * rx, v - cy + 0.45 * ry) < 0.16 ? '1' : '2';
    }
    const double half = 0.85 * std::fabs(std::cos(f * pi / kFrameColumns)) + 0.08;
    const double r = std::hypot(u / half, v / 0.85);
    if (r > 1) return '0';
    if (r > 0.78) return '3';
    return u < -0.2 * half ? '1' : '2';
}

// The sprite sheet as an artist saves it: frames of 16 x 16 on a transparent
// background, grid marks in the separator colour (magenta) in row 0 and
// column 0, and a key whose code 0 is transparent, so every frame keeps its
// full size and the device draws code 0 as see-through. The transparent
// pixels keep leftover RGB under them, as editors leave it; it plays no part.
void writeSpriteSheet(const std::string& path) {
    const int width = kFrameColumns * (kFrame + 1) + 1;
    const int height = kFrameRows * (kFrame + 1) + 1;
    PixelTable table{width, height, {}};
    cellpack::testing::PngOptions options;
    options.type = cellpack::testing::PngColourType::Rgba;
    const std::uint32_t inks[] = {0x00000000, 0x005A9E2F, 0x00A8E07C, 0x00FFFFFF};  // 3, 2, 1
    std::uint32_t leftover = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char c = '0';
            const bool markRow = y % (kFrame + 1) == 0, markColumn = x % (kFrame + 1) == 0;
            if (y == 0 || x == 0)
                c = (y == 0 && markColumn) || (x == 0 && markRow) ? '.' : '0';
            else if (!markRow && !markColumn) {
                const int fx = (x - 1) % (kFrame + 1), fy = (y - 1) % (kFrame + 1);
                const double u = 2.0 * fx / (kFrame - 1) - 1, v = 2.0 * fy / (kFrame - 1) - 1;
                c = spritePixel((y - 1) / (kFrame + 1), (x - 1) / (kFrame + 1), u, v);
            }
            if (x == width - 1 && y >= 1 && y <= 4) c = "3210"[y - 1];
            leftover = leftover * 1103515245u + 12345u;
            const bool transparent = c == '0';
            table.pixels.push_back(c == '.'      ? cellpack::testing::kMagenta
                                   : transparent ? (leftover >> 8) & 0xFFFFFF
                                                 : inks[3 - (c - '0')]);
            options.alpha.push_back(transparent ? 0 : 255);
        }
    }
    cellpack::testing::writeBinaryFile(path, cellpack::testing::encodePng(table, options));
}
#endif

// Drawn on blue guides that belong to no cell; the mark at x = 18 and 19
// is two pixels wide, the stroke of row y = 4 runs over both, and the red
// pixel in the fifth glyph is of no key colour.
std::vector<std::string> mistakesText() {
    return {
        ".--------.--------..--------.", "-........-........-.........3",
        "-..3333..-...33...-.........2", "-.3....3.-..3..3..-..2222...1",
        "-.3....3.-..3..33333.2..2...0", "-.3....3.-..3..3..-..2222....",
        "-..3333..-...33...-..2..2....", "-........-........-..2..2....",
        "-........-........-..........", ".............................",
        "-........-........-..........", "-..1111..-...00...-..3..3....",
        "-.1....1.-..0..0..-..3..3....", "-.1.11.1.-..0..0..-..3333....",
        "-.1....1.-..0?.0..-.....3....", "-..1111..-...00...-.....3....",
        "-........-........-..........", ".............................",
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    using cellpack::testing::encodeBmp;
    using cellpack::testing::writeBinaryFile;
    writeBinaryFile(
        folder + "/worked-example.bmp",
        encodeBmp(cellpack::testing::sheetFromText(cellpack::testing::workedExampleText())));
    writeBinaryFile(folder + "/icons.bmp", encodeBmp(iconSheet()));
    writeBinaryFile(folder + "/mistakes.bmp",
                    encodeBmp(cellpack::testing::sheetFromText(mistakesText())));
#if CELLPACK_HAS_PNG
    writeSpriteSheet(folder + "/sprites.png");
#endif
    return 0;
}
