// SPDX-License-Identifier: MIT
// Sheets that are legal but plainly not what their artist meant, each drawn
// from a pixel table and packed by the built cellpack: the warning lines they
// give, and --strict failing on them with OUT untouched. Sheets drawn as
// meant give none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "manual_lines.h"
#include "same_as_whole_sheet.h"
#if CELLPACK_HAS_PNG
#include "png_writer.h"
#endif
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

// A shade one step off the default separator, as a slip of the colour
// picker (or a lossy save) gives.
constexpr std::uint32_t kNearMagenta = 0x00FE00FE;

// The sheet characters of sheet_text.h, and 'n' for kNearMagenta.
PixelTable drawn(const std::vector<std::string>& rows) {
    PixelTable table;
    table.height = static_cast<std::int32_t>(rows.size());
    table.width = static_cast<std::int32_t>(rows[0].size());
    for (const std::string& row : rows) {
        EXPECT_EQ(static_cast<std::int32_t>(row.size()), table.width) << "rows differ in length";
        for (const char c : row) table.pixels.push_back(c == 'n' ? kNearMagenta : colourOfChar(c));
    }
    return table;
}

void set(PixelTable& table, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    table.pixels[static_cast<std::size_t>(y * table.width + x)] = colour;
}

// The transparent-separator recipe of docs/format.md with row 0 left in the
// separator colour between the marks: every pixel of row 0 is a mark.
PixelTable rowZeroAllMarks() {
    return drawn({
        "..........",
        "-.33..22.3",
        "-.33..22.2",
        ".........1",
        "-.11..33.0",
        "-.11..33..",
        "..........",
    });
}

// The key drawn one pixel too low: the white background at the top of the
// key column is read as the separator, the marks as code 3.
PixelTable keyOnePixelTooLow() {
    return drawn({
        ".0000.00000.0",
        "0....3.......",
        "0.33.3..222.3",
        "0.33.3..222.2",
        "0....3......1",
        ".......000000",
        "0.333...11..0",
        "0.333...11..0",
        ".0000.00000.0",
    });
}

// A column mark two pixels wide: a cell column 0 pixels wide, which shifts
// every later cell's number.
PixelTable doubleWidthMark() {
    return drawn({
        ".----..----.",
        "-.33....22.3",
        "-.33....22.2",
        "-..........1",
        ".----------0",
    });
}

// The worked example with strokes on an interior grid line and across a
// cell's edge onto the row line below it.
PixelTable strokesOnGridLines() {
    PixelTable table = sheetFromText(workedExampleText());
    set(table, 7, 2, kBlack);
    set(table, 7, 3, kBlack);
    set(table, 3, 6, kGrey);
    return table;
}

// Marks drawn in a near shade of the key's separator.
PixelTable marksInANearShade() {
    return drawn({
        "n----n----.",
        "-.33..22..3",
        "-.33..22..2",
        "n.........1",
        "-.11..00..0",
        "n----------",
    });
}

// A sheet on a larger canvas: the rightmost column is background.
PixelTable sheetOnALargerCanvas() {
    return drawn({
        ".----.----.000",
        "-.33..22..3000",
        "-.33..22..2000",
        ".---------1000",
        "-.11..00..0000",
        ".----------000",
    });
}

// The worked example with a stroke that strays onto row 0 between the
// marks, where no pixel belongs to a cell.
PixelTable strokeOnRowZero() {
    PixelTable table = sheetFromText(workedExampleText());
    set(table, 2, 0, kBlack);
    set(table, 3, 0, kBlack);
    return table;
}

// One column mark in a near shade among exact ones: it marks nothing, and
// the two cell columns beside it are read as one.
PixelTable oneMarkInANearShade() {
    return drawn({
        ".----n----.",
        "-.33..22..3",
        "-.33..22..2",
        "..........1",
        "-.11..00..0",
        "...........",
    });
}

// A template of 20 cells with one drawn and a stray pixel on a grid line:
// nearly every cell is empty, but the cells hold more ink than lies
// outside them, so the grid is not misread and the stray pixel is named.
PixelTable halfDrawnTemplateWithAStrayPixel() {
    return drawn({
        ".--.--.--.--.--.--.--.--.--.--.",
        "-33...3.......................3",
        "-33...........................2",
        "..............................1",
        "-.............................0",
        "-..............................",
        "...............................",
    });
}

// Smoothed edges: the worked example's black ring with antialiasing greys
// around it, ten shades that none of the key has.
PixelTable smoothedEdges() {
    PixelTable table = sheetFromText(workedExampleText());
    for (std::int32_t k = 0; k < 10; ++k) {
        const auto g = static_cast<std::uint32_t>(0x20 + 0x10 * k);
        set(table, 8 + k % 6, k < 6 ? 8 : 10, g << 16 | g << 8 | g);
    }
    return table;
}

// The worked example scaled up by `factor` with nearest neighbour, as a
// paint program's zoomed export writes it.
PixelTable scaledUp(PixelTable table, std::int32_t factor) {
    PixelTable scaled;
    scaled.width = table.width * factor;
    scaled.height = table.height * factor;
    for (std::int32_t y = 0; y < scaled.height; ++y)
        for (std::int32_t x = 0; x < scaled.width; ++x)
            scaled.pixels.push_back(
                table.pixels[static_cast<std::size_t>(y / factor * table.width + x / factor)]);
    return scaled;
}
PixelTable scaledByTwo() {
    return scaledUp(sheetFromText(workedExampleText()), 2);
}
PixelTable scaledByThree() {
    return scaledUp(sheetFromText(workedExampleText()), 3);
}

// Noise of up to `amplitude` on every channel of the pixels in the box
// given, from a fixed seed: the colours a JPEG save leaves, where no pixel
// keeps its colour exactly.
void addNoise(PixelTable& table, std::int32_t amplitude, std::int32_t left, std::int32_t top,
              std::int32_t right, std::int32_t bottom) {
    std::uint32_t state = 12345;
    for (std::int32_t y = top; y <= bottom; ++y) {
        for (std::int32_t x = left; x <= right; ++x) {
            std::uint32_t& pixel = table.pixels[static_cast<std::size_t>(y * table.width + x)];
            std::uint32_t noisy = 0;
            for (std::int32_t shift = 0; shift < 24; shift += 8) {
                state = state * 1103515245u + 12345u;
                const auto off =
                    static_cast<std::int32_t>((state >> 16) %
                                              static_cast<std::uint32_t>(2 * amplitude + 1)) -
                    amplitude;
                const std::int32_t channel =
                    std::clamp(static_cast<std::int32_t>(pixel >> shift & 0xFF) + off, 0, 255);
                noisy |= static_cast<std::uint32_t>(channel) << shift;
            }
            pixel = noisy;
        }
    }
}

// The worked example saved through JPEG: every pixel off its colour, the
// marks and the key too.
PixelTable throughJpeg() {
    PixelTable table = sheetFromText(workedExampleText());
    addNoise(table, 24, 0, 0, table.width - 1, table.height - 1);
    return table;
}

// The worked example with its cells smoothed: its grid and key kept, but
// the pixels of its cells all a little off, and a stroke's edge on a grid
// line, as the same save leaves it.
PixelTable cellsSmoothed() {
    PixelTable table = sheetFromText(workedExampleText());
    addNoise(table, 6, 1, 1, 13, 5);
    set(table, 7, 9, kBlack);
    return table;
}

// Saved through JPEG at its best quality: the marks kept their colour, but
// for one a shade off, which marks nothing, and the cells are all a little
// off.
PixelTable marksKeptThroughJpeg() {
    PixelTable table = cellsSmoothed();
    set(table, 8, 0, kNearMagenta);
    return table;
}

// Drawn in black on a white background, with the key listed from code 0 up:
// the white background packs as code 3 and the black drawing as code 0.
PixelTable keyInTheWrongOrder() {
    return drawn({
        ".-----.-----.",
        "-00000-000000",
        "-03330-003001",
        "-03030-003002",
        "-03330-003003",
        "-00000-00000-",
        ".-----------.",
        "-00000-.....-",
        "-03300-.....-",
        "-00330-.....-",
        "-00030-.....-",
        "-00000-.....-",
        ".------------",
    });
}

// The worked example, its red pixel drawn in code 1, with the key drawn
// one pixel too low: the top of the key column is the blue of the grid
// lines, and the separator read is that blue.
PixelTable keyOnePixelLow() {
    PixelTable table = sheetFromText(workedExampleText());
    set(table, 4, 3, kLightGrey);
    for (std::int32_t y = 5; y >= 1; --y)
        set(table, 14, y, table.pixels[static_cast<std::size_t>((y - 1) * table.width + 14)]);
    set(table, 14, 0, kBlue);
    return table;
}

// Four cell rows of 3 x 3 drawn with blue guides, the row mark at (0, 8)
// forgotten: the guide is there, and cell rows 1 and 2 are read as one,
// which holds it.
std::vector<std::string> fourRowsOfGuides() {
    return {
        ".---.---.", "-33.-.2.3", "-33.-22.2", "-...-...1", ".-------0", "-.1.-3..-",
        "-.1.-3..-", "-...-...-", ".--------", "-2..-.3.-", "-2..-.3.-", "-...-...-",
        ".--------", "-.3.-1..-", "-33.-11.-", "-...-...-", ".--------",
    };
}

PixelTable rowMarkForgotten() {
    std::vector<std::string> rows = fourRowsOfGuides();
    rows[8][0] = '-';
    return drawn(rows);
}

// The same sheet with the mark that closes the last row forgotten: its ink
// lies past the last mark, in no cell.
PixelTable lastRowMarkForgotten() {
    std::vector<std::string> rows = fourRowsOfGuides();
    rows[16][0] = '-';
    return drawn(rows);
}

// The last row's mark forgotten, and a stray pixel on a grid line besides:
// the stray pixel is still named, after the cause of the rest.
PixelTable lastRowMarkForgottenAndAStrayPixel() {
    std::vector<std::string> rows = fourRowsOfGuides();
    rows[16][0] = '-';
    rows[4][2] = '3';
    return drawn(rows);
}

struct WarnedSheet {
    const char* name;
    PixelTable (*draw)();
    std::vector<std::string> warnings;      // after "cellpack: warning: "
    std::vector<std::string> options = {};  // given before the paths
};

void PrintTo(const WarnedSheet& c, std::ostream* os) {
    *os << c.name;
}

class WarnedSheets : public ::testing::TestWithParam<WarnedSheet> {};

TEST_P(WarnedSheets, GiveTheirWarningsAndFailUnderStrict) {
    const WarnedSheet& c = GetParam();
    const ScratchDir dir;
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(c.draw()));
    RunOptions options;
    options.workingDir = dir.path().string();
    std::string expected;
    for (const std::string& line : c.warnings) expected += "cellpack: warning: " + line + "\n";
    EXPECT_EQ(lineNotInManual("cellpack", expected), "");

    auto withOptions = [&](std::vector<std::string> args) {
        args.insert(args.begin(), c.options.begin(), c.options.end());
        return args;
    };
    const CommandResult plain =
        runProgramWith(CELLPACK_BINARY, withOptions({"-q", "sheet.bmp", "cells.bin"}), options);
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(plain.err, expected);

    writeBinaryFile(dir.file("strict.bin"), {'o', 'l', 'd'});
    const CommandResult strict = runProgramWith(
        CELLPACK_BINARY, withOptions({"--strict", "-q", "sheet.bmp", "strict.bin"}), options);
    EXPECT_EQ(strict.exitStatus, 1);
    EXPECT_EQ(
        strict.err,
        expected + "cellpack: not writing 'strict.bin': --strict makes every warning a failure\n");
    EXPECT_EQ(readBinaryFile(dir.file("strict.bin")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// The band pass leaves every sheet the checks have more to say about than
// its off-key pixels to the whole-sheet path, and packs the rest itself:
// either way the run is the whole-sheet run, as a BMP in both row orders
// and as a PNG of RGB and of palette rows (which the pass decodes once and
// hands to the whole-sheet path as it gave them up), with the report and
// without.
TEST_P(WarnedSheets, ReadFromTheirBandsGiveTheWholeSheetRun) {
    const WarnedSheet& c = GetParam();
    const ScratchDir dir;
    struct Form {
        const char* name;
        std::string sheet;
        std::vector<std::uint8_t> file;
    };
    std::vector<Form> forms;
    for (const bool topDown : {false, true}) {
        BmpOptions bmp;
        bmp.topDown = topDown;
        forms.push_back(
            {topDown ? "top-down" : "bottom-up", dir.file("sheet.bmp"), encodeBmp(c.draw(), bmp)});
    }
#if CELLPACK_HAS_PNG
    for (const PngColourType type : {PngColourType::Rgb, PngColourType::Palette}) {
        PngOptions png;
        png.type = type;
        forms.push_back({type == PngColourType::Rgb ? "RGB PNG" : "palette PNG",
                         dir.file("sheet.png"), encodePng(c.draw(), png)});
    }
#endif
    for (const Form& form : forms) {
        const std::string& sheet = form.sheet;
        writeBinaryFile(sheet, form.file);
        for (const bool quiet : {true, false}) {
            std::vector<const char*> args;
            for (const std::string& option : c.options) args.push_back(option.c_str());
            const std::string out = dir.file("cells.bin");
            args.push_back(sheet.c_str());
            args.push_back(out.c_str());
            ParsedPackCommand parsed = parsePackCommand(args);
            ASSERT_EQ(parsed.command, PackCommand::Pack) << parsed.usageError;
            parsed.options.quiet = quiet;
            expectSameAsWholeSheet(parsed.options,
                                   std::string(form.name) + (quiet ? " -q" : " with the report"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, WarnedSheets,
    ::testing::Values(WarnedSheet{"RowZeroAllMarks",
                                  rowZeroAllMarks,
                                  {
                                      "every pixel of row 0 of 'sheet.bmp' (10) is a mark "
                                      "in the separator colour #FF00FF, so every cell "
                                      "column is 0 pixels wide; draw row 0 in another "
                                      "colour between the marks",
                                      // The grid it thins is no news, and its key is
                                      // right: no word of a key read from elsewhere.
                                  }},
                      WarnedSheet{"KeyOnePixelTooLow",
                                  keyOnePixelTooLow,
                                  {
                                      "the grid of 'sheet.bmp' came out degenerate: 45 of "
                                      "its 45 cells are empty or at most 1 pixel wide or "
                                      "high, while 69 pixels of code 3, 2 or 1's colours "
                                      "lie outside every cell (the first at (1, 1)); the "
                                      "key was read from the top five pixels of the "
                                      "rightmost column (x = 12, y = 0 to 4): separator "
                                      "#FFFFFF, code 3 #FF00FF, code 2 #000000, code 1 "
                                      "#808080, code 0 #C0C0C0; a key read from the wrong "
                                      "place is the usual cause, so check that its five "
                                      "pixels start at the top of that column",
                                  }},
                      WarnedSheet{"DoubleWidthMark",
                                  doubleWidthMark,
                                  {
                                      "row 0 of 'sheet.bmp' has marks side by side at x = 5 "
                                      "and 6, giving a cell column 0 pixels wide that "
                                      "shifts the number of every later cell; make each "
                                      "mark one pixel wide",
                                  }},
                      WarnedSheet{"StrokesOnGridLines",
                                  strokesOnGridLines,
                                  {
                                      "3 pixels of code 3, 2 or 1's colours in 'sheet.bmp' "
                                      "lie on a grid line or outside the grid, in no cell, "
                                      "and are not packed (at (7, 2), (7, 3) and (3, 6)); "
                                      "move them into a cell, or draw guides in a colour "
                                      "outside the key",
                                      "1 pixel in 1 cell of 'sheet.bmp' is of none of the "
                                      "five key colours (at (4, 3) on the sheet, cell #0 at "
                                      "(3, 2)): #FF0000, nearest to code 2 #808080; it "
                                      "packs as code 0 and shows as X",
                                  }},
                      WarnedSheet{"StrokeOnRowZero",
                                  strokeOnRowZero,
                                  {
                                      "2 pixels of code 3, 2 or 1's colours in 'sheet.bmp' "
                                      "lie on a grid line or outside the grid, in no cell, "
                                      "and are not packed (at (2, 0) and (3, 0)); move them "
                                      "into a cell, or draw guides in a colour outside the "
                                      "key",
                                      "1 pixel in 1 cell of 'sheet.bmp' is of none of the "
                                      "five key colours (at (4, 3) on the sheet, cell #0 at "
                                      "(3, 2)): #FF0000, nearest to code 2 #808080; it "
                                      "packs as code 0 and shows as X",
                                  }},
                      WarnedSheet{"OneMarkInANearShade",
                                  oneMarkInANearShade,
                                  {
                                      "row 0 of 'sheet.bmp' has its marks in the separator "
                                      "colour #FF00FF, but 1 pixel of #FE00FE, a shade off "
                                      "it (every channel within 8; at (5, 0)), marks "
                                      "nothing, so the cell columns on either side of it "
                                      "are one; draw it in exactly #FF00FF if it is meant "
                                      "as a mark",
                                  }},
                      WarnedSheet{"HalfDrawnTemplateWithAStrayPixel",
                                  halfDrawnTemplateWithAStrayPixel,
                                  {
                                      "1 pixel of code 3, 2 or 1's colours in 'sheet.bmp' "
                                      "lies on a grid line or outside the grid, in no cell, "
                                      "and is not packed (at (6, 1)); move it into a cell, "
                                      "or draw guides in a colour outside the key",
                                  }},
                      WarnedSheet{"MarksInANearShade",
                                  marksInANearShade,
                                  {
                                      "row 0 of 'sheet.bmp' holds no mark of its own in the "
                                      "separator colour #FF00FF, but 2 pixels of #FE00FE, a "
                                      "shade off it (every channel within 8; the first at "
                                      "(0, 0)); draw the marks in exactly #FF00FF, or make "
                                      "the key's top pixel #FE00FE",
                                      "column 0 of 'sheet.bmp' holds no mark of its own in "
                                      "the separator colour #FF00FF, but 3 pixels of "
                                      "#FE00FE, a shade off it (every channel within 8; the "
                                      "first at (0, 0)); draw the marks in exactly #FF00FF, "
                                      "or make the key's top pixel #FE00FE",
                                  }},
                      // With --nearest the near shades are marks, and one
                      // line says so.
                      WarnedSheet{"MarksInANearShadeSnapped",
                                  marksInANearShade,
                                  {
                                      "4 pixels of 'sheet.bmp' of none of the five key colours "
                                      "were snapped to the nearest key colour by --nearest (the "
                                      "first at (0, 0)): 4 to the separator",
                                  },
                                  {"--nearest"}},
                      WarnedSheet{"SheetOnALargerCanvas",
                                  sheetOnALargerCanvas,
                                  {
                                      "the key of 'sheet.bmp' seems to stand at the top of "
                                      "column x = 10, the rightmost that holds anything but "
                                      "the canvas's background, not in the rightmost column "
                                      "(x = 13): read from there, the sheet has 2 x 2 cells "
                                      "of up to 4 x 2; crop the canvas to 11 pixels wide",
                                  }},
                      // --nearest snaps nothing to the colours of a key read
                      // from the wrong place.
                      WarnedSheet{"SheetOnALargerCanvasNearest",
                                  sheetOnALargerCanvas,
                                  {
                                      "the key of 'sheet.bmp' seems to stand at the top of "
                                      "column x = 10, the rightmost that holds anything but "
                                      "the canvas's background, not in the rightmost column "
                                      "(x = 13): read from there, the sheet has 2 x 2 cells "
                                      "of up to 4 x 2; crop the canvas to 11 pixels wide",
                                  },
                                  {"--nearest"}},
                      WarnedSheet{"KeyOnePixelLow",
                                  keyOnePixelLow,
                                  {
                                      "the key of 'sheet.bmp' seems to start at y = 1, one "
                                      "pixel below the top of its rightmost column (x = 14): "
                                      "read from there, the sheet has 2 x 2 cells of 6 x 5; "
                                      "move the key up one pixel",
                                  }},
                      WarnedSheet{"RowMarkForgotten",
                                  rowMarkForgotten,
                                  {
                                      "column 0 of 'sheet.bmp' has a mark every 4 pixels but "
                                      "none at y = 8: cell rows 1 and 2 are read as one row "
                                      "7 pixels high; draw the mark at (0, 8)",
                                  }},
                      WarnedSheet{"LastRowMarkForgotten",
                                  lastRowMarkForgotten,
                                  {
                                      "column 0 of 'sheet.bmp' has a mark every 4 pixels but "
                                      "none at y = 16, where cell row 3 would end: its 6 "
                                      "pixels of code 3, 2 or 1's colours (y = 13 to 15) lie "
                                      "in no cell and are not packed; draw the mark at (0, "
                                      "16)",
                                  }},
                      WarnedSheet{"LastRowMarkForgottenAndAStrayPixel",
                                  lastRowMarkForgottenAndAStrayPixel,
                                  {
                                      "column 0 of 'sheet.bmp' has a mark every 4 pixels but "
                                      "none at y = 16, where cell row 3 would end: its 6 "
                                      "pixels of code 3, 2 or 1's colours (y = 13 to 15) lie "
                                      "in no cell and are not packed; draw the mark at (0, "
                                      "16)",
                                      "1 pixel of code 3, 2 or 1's colours in 'sheet.bmp' "
                                      "lies on a grid line or outside the grid, in no cell, "
                                      "and is not packed (at (2, 4)); move it into a cell, "
                                      "or draw guides in a colour outside the key",
                                  }},
                      WarnedSheet{"SmoothedEdges",
                                  smoothedEdges,
                                  {
                                      "10 pixels in 2 cells of 'sheet.bmp' are of none of "
                                      "the five key colours (the first at (4, 3) on the "
                                      "sheet, cell #0 at (3, 2)); most common: #FF0000 (1 "
                                      "pixel, nearest code 2 #808080), #202020 (1, nearest "
                                      "code 3 #000000), #303030 (1, nearest code 3 "
                                      "#000000), of 10 different colours; smoothing "
                                      "(antialiasing) or a lossy format such as JPEG makes "
                                      "such colours, so draw with smoothing off and save "
                                      "the sheet as PNG or BMP; they pack as code 0 and "
                                      "show as X",
                                  }},
                      // The causes, each standing first and in place of what
                      // follows from it.
                      WarnedSheet{"ScaledByTwo",
                                  scaledByTwo,
                                  {
                                      "'sheet.bmp' looks scaled up by 2: its marks in row 0 "
                                      "and column 0 come in runs of 2 pixels and every edge "
                                      "of its drawing falls on a multiple of 2, so its key "
                                      "and every mark are read 2 times over; scale it back "
                                      "to 1/2 with nearest neighbour (no smoothing), to 15 "
                                      "x 13 pixels",
                                  }},
                      WarnedSheet{"ScaledByThree",
                                  scaledByThree,
                                  {
                                      "'sheet.bmp' looks scaled up by 3: its marks in row 0 "
                                      "and column 0 come in runs of 3 pixels and every edge "
                                      "of its drawing falls on a multiple of 3, so its key "
                                      "and every mark are read 3 times over; scale it back "
                                      "to 1/3 with nearest neighbour (no smoothing), to 15 "
                                      "x 13 pixels",
                                  }},
                      WarnedSheet{"ThroughJpeg",
                                  throughJpeg,
                                  {
                                      "'sheet.bmp' looks saved through JPEG or smoothed: it "
                                      "holds 161 different colours in its 195 pixels, and "
                                      "row 0 and column 0 hold no mark in exactly the "
                                      "separator colour #FF05EC, but 2 different shades "
                                      "near it (every channel within 8); save the sheet as "
                                      "PNG or BMP, with smoothing (antialiasing) off, and "
                                      "draw its marks and key in exactly their colours",
                                  }},
                      WarnedSheet{"CellsSmoothed",
                                  cellsSmoothed,
                                  {
                                      "'sheet.bmp' looks saved through JPEG or smoothed: 52 "
                                      "pixels in 2 cells are of 48 different colours "
                                      "outside the key (the first at (1, 1) on the sheet, "
                                      "cell #0 at (0, 0)); save the sheet as PNG or BMP, "
                                      "with smoothing (antialiasing) off; they pack as code "
                                      "0 and show as X",
                                  }},
                      WarnedSheet{"MarksKeptThroughJpeg",
                                  marksKeptThroughJpeg,
                                  {
                                      "'sheet.bmp' looks saved through JPEG or smoothed: it "
                                      "holds 56 different colours in its 195 pixels, and its "
                                      "row 0 and column 0 hold 1 pixel a shade off the "
                                      "separator colour #FF00FF (every channel within 8) that "
                                      "marks nothing; save the sheet as PNG or BMP, with "
                                      "smoothing (antialiasing) off, and draw its marks and "
                                      "key in exactly their colours",
                                  }},
                      WarnedSheet{"KeyInTheWrongOrder",
                                  keyInTheWrongOrder,
                                  {
                                      "the background of the cells of 'sheet.bmp' packs as "
                                      "code 3 #FFFFFF: every drawn cell (3) fills its whole "
                                      "interior and is bordered all round in that colour, "
                                      "while code 0's colour #000000 is 16 of their 75 "
                                      "pixels; if the background is meant as code 0, the "
                                      "key may be in the wrong order: from the top of the "
                                      "rightmost column (x = 12, y = 0 to 4) it is the "
                                      "separator, then code 3, 2, 1 and 0",
                                  }}),
    [](const ::testing::TestParamInfo<WarnedSheet>& p) { return std::string(p.param.name); });

// Scaled by 8 the worked example's grid has more cells than a packed file
// holds: the cause comes first and the refusal still after it.
TEST(SheetCauses, AScaledSheetTooLargeToPackNamesItsCauseBeforeTheRefusal) {
    const ScratchDir dir;
    writeBinaryFile(dir.file("sheet.bmp"),
                    encodeBmp(scaledUp(sheetFromText(workedExampleText()), 8)));
    writeBinaryFile(dir.file("cells.bin"), {'o', 'l', 'd'});
    RunOptions options;
    options.workingDir = dir.path().string();
    const CommandResult run =
        runProgramWith(CELLPACK_BINARY, {"-q", "sheet.bmp", "cells.bin"}, options);
    const std::string expected =
        "cellpack: warning: 'sheet.bmp' looks scaled up by 8: its marks in row 0 and column 0 "
        "come in runs of 8 pixels and every edge of its drawing falls on a multiple of 8, so its "
        "key and every mark are read 8 times over; scale it back to 1/8 with nearest neighbour "
        "(no smoothing), to 15 x 13 pixels\n"
        "cellpack: cannot pack 'sheet.bmp': 529 cells, but a packed cell file holds at most 255 "
        "cells\n";
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(lineNotInManual("cellpack", run.err), "");
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// The bundled examples are clean but for the worked example's one pixel of
// no key colour, there on purpose.
TEST(CleanSheets, TheExamplesWarnNothingButTheDeliberatePixel) {
    const ScratchDir dir;
    const std::string examples = CELLPACK_EXAMPLES_DIR;
    for (const char* name : {"icons.bmp", "sprites.png"}) {
        if (std::string(name) == "sprites.png" && !CELLPACK_HAS_PNG) continue;
        const CommandResult run =
            runProgram(CELLPACK_BINARY, {"-q", examples + "/" + name, dir.file("cells.bin")});
        EXPECT_EQ(run.exitStatus, 0) << name;
        EXPECT_EQ(run.err, "") << name;
    }
    const std::string worked = examples + "/worked-example.bmp";
    const CommandResult run = runProgram(CELLPACK_BINARY, {"-q", worked, dir.file("cells.bin")});
    EXPECT_EQ(run.err, workedExampleWarning(worked));
}

// Row 0 and column 0 drawn all in one ink colour between the marks are a
// frame, not strokes that strayed there.
TEST(CleanSheets, LinesDrawnInOneInkColourWarnNothing) {
    const ScratchDir dir;
    writeBinaryFile(dir.file("framed.bmp"), encodeBmp(drawn({
                                                ".333.333.",
                                                "3.33.22.3",
                                                "3.33.22.2",
                                                "........1",
                                                "3.11.00.0",
                                                ".........",
                                            })));
    const CommandResult run = runProgram(
        CELLPACK_BINARY, {"-q", "--strict", dir.file("framed.bmp"), dir.file("cells.bin")});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
}

// Cells twice as high as the others, meant so: a drawing across the middle
// of each, guides that the middle does not copy, or an empty middle with
// ink on one side only. None is a missing mark.
TEST(CleanSheets, CellsOfTwiceTheSpacingWarnNothing) {
    const std::vector<std::vector<std::string>> sheets = {
        // A drawing across the middle, blue guides.
        {".---.---.", "-33.-.2.3", "-33.-22.2", "-...-...1", ".-------0", "-.1.-3..-", "-.1.-3..-",
         "-.1.-3..-", "-.1.-3..-", "-.1.-3..-", "-...-...-", "-...-...-", ".--------", "-.3.-1..-",
         "-33.-11.-", "-...-...-", ".--------"},
        // Small drawings in the top half, and the middle empty, unlike the
        // blue grid lines.
        {".---.---.", "-33.-.2.3", "-33.-22.2", "-...-...1", ".-------0", "-.1.-3..-", "-.1.-3..-",
         "-...-...-", "-...-...-", "-...-...-", "-...-...-", "-...-...-", ".--------", "-.3.-1..-",
         "-33.-11.-", "-...-...-", ".--------"},
        // Grid lines in the separator colour, which the empty middle is
        // like, but ink on one side of it only.
        {".000.", "0.3.3", "0.3.2", "0...1", "....0", "0.3..", "0.3..", "0....", ".....", "0.3..",
         "0.3..", "0....", "0....", "0....", "0....", "0....", "....."},
    };
    const ScratchDir dir;
    for (const std::vector<std::string>& rows : sheets) {
        writeBinaryFile(dir.file("double.bmp"), encodeBmp(drawn(rows)));
        const CommandResult run = runProgram(
            CELLPACK_BINARY, {"-q", "--strict", dir.file("double.bmp"), dir.file("cells.bin")});
        EXPECT_EQ(run.exitStatus, 0) << rows[1];
        EXPECT_EQ(run.err, "") << rows[1];
    }
}

// Every blank template packs silently into its empty records, whatever its
// sizes: 1-pixel cells, one long row or column, the largest.
TEST(CleanSheets, BlankTemplatesWarnNothing) {
    struct Size {
        const char* count;
        const char* width;
        const char* height;
    };
    const ScratchDir dir;
    for (const Size& size :
         {Size{"1", "1", "1"}, Size{"6", "8", "9"}, Size{"255", "1", "1"}, Size{"7", "255", "1"},
          Size{"3", "1", "255"}, Size{"16", "16", "16"}, Size{"255", "255", "255"}}) {
        for (const char* sheet : {"blank.bmp", "blank.png"}) {
            SCOPED_TRACE(std::string(size.count) + " " + size.width + " " + size.height + " " +
                         sheet);
            if (std::string(sheet) == "blank.png" && !CELLPACK_HAS_PNG) continue;
            const CommandResult blank =
                runProgram(CELLUNPACK_BINARY,
                           {"--blank", size.count, size.width, size.height, dir.file(sheet)});
            ASSERT_EQ(blank.exitStatus, 0) << blank.err;
            const CommandResult packed = runProgram(
                CELLPACK_BINARY, {"-q", "--strict", dir.file(sheet), dir.file("cells.bin")});
            EXPECT_EQ(packed.exitStatus, 0);
            EXPECT_EQ(packed.err, "");
            const std::vector<std::uint8_t> file = readBinaryFile(dir.file("cells.bin"));
            EXPECT_EQ(file.size(), 4 + 4 * std::stoul(size.count));
        }
    }
}

}  // namespace
}  // namespace cellpack::testing
