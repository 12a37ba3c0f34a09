// SPDX-License-Identifier: MIT
// A font file as SHEET: the glyphs FreeType renders, where they stand in
// the one cell every code shares, their advances, the levels of gray, and
// the refusals and warnings of a font run. The fixtures are our own, in
// tests/fonts/: a BDF written by hand (its PCF made from it by bdftopcf,
// and that gzip-compressed) and a TrueType font written by a fontTools
// script; Debian's fonts serve a smoke test where they are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "bmp_writer.h"
#include "cli/pack_options.h"
#include "decode/load_sheet.h"
#include "encode/packed/pack_sheet.h"
#include "folder_snapshot.h"
#include "font/font_sheet.h"
#include "manual_lines.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string fixture(const std::string& name) {
    return (fs::path(CELLPACK_TEST_FONTS_DIR) / name).string();
}

struct Rendered {
    RenderedFont font;
    PackedSheet packed;
};

// The font rendered and its sheet packed, as a run does.
Rendered renderAndPack(const std::string& file, const std::string& format, std::int32_t size,
                       std::vector<std::int32_t> codes, std::int32_t levels = 4) {
    const Bytes bytes = readBinaryFile(fixture(file));
    FontRequest request;
    request.size = size;
    request.codes = std::move(codes);
    request.levels = levels;
    std::variant<RenderedFont, FontRefusal> rendered = renderFont(bytes, format, request);
    if (const FontRefusal* refusal = std::get_if<FontRefusal>(&rendered)) {
        ADD_FAILURE() << file << ": " << refusal->words;
        return {};
    }
    Rendered result{std::move(std::get<RenderedFont>(rendered)), {}};
    SheetProgress quiet;
    result.packed = packSheet(result.font.sheet.bitmap, quiet);
    return result;
}

// One code of a fixture: its trimmed box in its cell (minx, miny, maxx,
// maxy; an empty cell has none) and its advance.
struct GlyphCase {
    std::int32_t code;
    bool empty;
    std::int32_t minx, miny, maxx, maxy;
    std::int32_t advance;
};

// The cell every code of a fixture shares, and where the pen stands in it.
struct FontCase {
    const char* file;
    const char* format;
    std::int32_t size;  // 0: left out (a font of one strike)
    std::int32_t cellWidth, cellHeight, originX, baseline, lineHeight;
    std::vector<GlyphCase> glyphs;
};

// The TrueType font at 10 pixels: 100 units a pixel. 'g' starts one pixel
// left of the pen and reaches two below the baseline, so the cell starts
// at x = -1 and ends at y = -2; 'M' (8 high, 5 wide) sets the top and the
// right. 'A' is two and a third pixels wide: its third column is level 1.
// The BDF font: 'A' has a blank top row, which counts for the cell (its top
// is then 9, above M's 8) but not for its trimmed box.
const std::vector<FontCase> kFontCases = {
    {"tiny.ttf",
     "TrueType",
     10,
     6,
     10,
     1,
     8,
     10,
     {{32, true, 0, 0, 0, 0, 4},
      {65, false, 1, 1, 3, 7, 3},
      {103, false, 0, 3, 2, 9, 3},
      {77, false, 1, 0, 5, 7, 6},
      {66, true, 0, 0, 0, 0, 0}}},
    {"tiny.bdf",
     "BDF",
     10,
     7,
     11,
     1,
     9,
     10,
     {{32, true, 0, 0, 0, 0, 4},
      {65, false, 1, 1, 4, 8, 5},
      {103, false, 0, 5, 3, 10, 4},
      {77, false, 1, 1, 6, 8, 7},
      {66, true, 0, 0, 0, 0, 0}}},
};

TEST(FontSheet, GlyphsStandInOneCellAtTheirPlaceFromThePen) {
    for (const FontCase& font : kFontCases) {
        SCOPED_TRACE(font.file);
        std::vector<std::int32_t> codes;
        for (const GlyphCase& glyph : font.glyphs) codes.push_back(glyph.code);
        const Rendered rendered = renderAndPack(font.file, font.format, font.size, codes);
        const TextMetrics& metrics = rendered.font.metrics;
        EXPECT_EQ(metrics.cellWidth, font.cellWidth);
        EXPECT_EQ(metrics.cellHeight, font.cellHeight);
        EXPECT_EQ(metrics.originX, font.originX);
        EXPECT_EQ(metrics.baseline, font.baseline);
        EXPECT_EQ(metrics.lineHeight, font.lineHeight);
        EXPECT_EQ(metrics.codes, codes);
        const SheetModel& model = rendered.packed.model;
        ASSERT_TRUE(rendered.packed.packed()) << rendered.packed.refusal;
        EXPECT_TRUE(rendered.packed.warnings.empty());
        ASSERT_EQ(model.grid.cells, static_cast<std::int32_t>(codes.size()));
        EXPECT_EQ(model.grid.maxWidth, font.cellWidth);
        EXPECT_EQ(model.grid.maxHeight, font.cellHeight);
        for (std::size_t k = 0; k < font.glyphs.size(); ++k) {
            const GlyphCase& glyph = font.glyphs[k];
            SCOPED_TRACE(glyph.code);
            const CellBox& box = model.boxes[k];
            EXPECT_EQ(metrics.advances[k], glyph.advance);
            EXPECT_EQ(box.empty(), glyph.empty);
            if (glyph.empty) continue;
            EXPECT_EQ(box.minx, glyph.minx);
            EXPECT_EQ(box.miny, glyph.miny);
            EXPECT_EQ(box.maxx, glyph.maxx);
            EXPECT_EQ(box.maxy, glyph.maxy);
        }
        // The code the font lacks is the warning's.
        const auto& warnings = rendered.font.sheet.warnings;
        ASSERT_EQ(warnings.size(), 1u);
        const auto* missing = std::get_if<MissingGlyphs>(&warnings[0]);
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->codes, std::vector<std::int32_t>{66});
        EXPECT_EQ(missing->asked, 5);
    }
}

// A coverage becomes the nearest of the four levels, a half rounded up.
TEST(FontSheet, CoverageRoundsToTheNearestLevel) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {42, 0}, {43, 1}, {127, 1}, {128, 2}, {212, 2}, {213, 3}, {255, 3},
    };
    for (const auto& [coverage, level] : cases)
        EXPECT_EQ(levelOfCoverage(coverage), level) << coverage;
}

// The rendered check: 'A' of the TrueType font covers a third of its third
// column (coverage about 85, level 1) in gray, and none of it in one bit,
// where FreeType sets a pixel by its centre.
TEST(FontSheet, GrayAndOneBitRenderingGiveTheirLevels) {
    for (const auto& [levels, row] :
         {std::pair<std::int32_t, std::vector<std::uint8_t>>{4, {3, 3, 1}}, {2, {3, 3}}}) {
        SCOPED_TRACE(levels);
        const Rendered rendered = renderAndPack("tiny.ttf", "TrueType", 10, {65}, levels);
        const Bitmap& sheet = rendered.font.sheet.bitmap;
        const CellBox& box = rendered.packed.model.boxes[0];
        const CellInterior interior = cellInterior(rendered.packed.model.grid, 0);
        ASSERT_EQ(box.maxx - box.minx + 1, static_cast<std::int32_t>(row.size()));
        const KeyColours key;
        const Colour codes[] = {key.code0, key.code1, key.code2, key.code3};
        for (std::size_t x = 0; x < row.size(); ++x)
            EXPECT_EQ(pixelAt(sheet, interior.left + box.minx + static_cast<std::int32_t>(x),
                              interior.top + box.miny),
                      codes[row[x]])
                << x;
    }
}

// Cells in code order, 16 a row, or 15 above 240 codes so that no more
// than 255 cells are needed; fewer codes than 16 make one short row.
TEST(FontSheet, CellsLieSixteenOrFifteenARow) {
    const std::tuple<std::int32_t, std::int32_t, std::int32_t> cases[] = {
        {3, 3, 1}, {16, 16, 1}, {17, 16, 2}, {240, 16, 15}, {241, 15, 17}, {255, 15, 17},
    };
    for (const auto& [count, columns, rows] : cases) {
        std::vector<std::int32_t> codes;
        for (std::int32_t k = 0; k < count; ++k) codes.push_back(k < 3 ? 65 + k : 0x400 + k);
        const Rendered rendered = renderAndPack("tiny.ttf", "TrueType", 10, codes);
        EXPECT_EQ(rendered.packed.model.grid.columns, columns) << count;
        EXPECT_EQ(rendered.packed.model.grid.rows, rows) << count;
        // The cells past the last code are empty.
        for (std::size_t k = static_cast<std::size_t>(count);
             k < rendered.packed.model.boxes.size(); ++k)
            EXPECT_TRUE(rendered.packed.model.boxes[k].empty()) << count << " " << k;
    }
}

// No code with ink: every cell is as wide as the widest advance and as
// high as a line, the baseline at the ascender.
TEST(FontSheet, CodesWithoutInkGiveCellsOfAdvanceAndLineHeight) {
    const Rendered rendered = renderAndPack("tiny.ttf", "TrueType", 10, {32});
    const TextMetrics& metrics = rendered.font.metrics;
    EXPECT_EQ(metrics.cellWidth, 4);
    EXPECT_EQ(metrics.cellHeight, 10);
    EXPECT_EQ(metrics.baseline, 8);
    EXPECT_EQ(metrics.originX, 0);
    ASSERT_TRUE(rendered.packed.packed());
    EXPECT_TRUE(rendered.packed.warnings.empty());
    EXPECT_TRUE(rendered.packed.model.boxes[0].empty());
}

CommandResult pack(const std::vector<std::string>& args) {
    return runProgram(CELLPACK_BINARY, args);
}

// The BDF, its PCF and the PCF gzip-compressed give the same packed file.
TEST(FontRuns, BdfAndPcfPackIdentically) {
    ScratchDir dir;
    Bytes first;
    for (const char* font : {"tiny.bdf", "tiny.pcf", "tiny.pcf.gz"}) {
        const std::string out = dir.file(std::string(font) + ".bin");
        const CommandResult run = pack({"-q", "--codes=32,65,77,103", fixture(font), out});
        ASSERT_EQ(run.exitStatus, 0) << font << run.err;
        EXPECT_EQ(run.err, "");
        const Bytes packed = readBinaryFile(out);
        if (first.empty()) first = packed;
        EXPECT_EQ(packed, first) << font;
    }
}

// The generated sheet, written by --sheet-out and packed again, gives the
// same file; a second run replaces the sheet the first wrote.
TEST(FontRuns, TheSheetOutPacksBackToTheSameFile) {
    ScratchDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {"sheet.png", ""},
        {"sheet.bmp", ""},
        {"own-key.png", "--colours=#00000000,#102030,#405060,#708090,#A0B0C0"},
        {"own-key.bmp", "--colours=#00FF00,#000000,#555555,#AAAAAA,#FFFFFF"},
    };
    for (const auto& [name, colours] : cases) {
        if (std::string(name).ends_with(".png") && !pngBuiltIn()) continue;
        SCOPED_TRACE(name);
        for (int run = 0; run < 2; ++run) {
            std::vector<std::string> args = {"-q", "--size=10", "--sheet-out=" + dir.file(name),
                                             fixture("tiny.ttf"), dir.file("a.bin")};
            if (!colours.empty()) args.push_back(colours);
            const CommandResult font = pack(args);
            ASSERT_EQ(font.exitStatus, 0) << font.err;
        }
        const CommandResult sheet = pack({"-q", dir.file(name), dir.file("b.bin")});
        ASSERT_EQ(sheet.exitStatus, 0) << sheet.err;
        EXPECT_EQ(sheet.err, "");
        EXPECT_EQ(readBinaryFile(dir.file("a.bin")), readBinaryFile(dir.file("b.bin")));
    }
}

// A font's run writes --metrics; the generated sheet packed again with
// that file gives the same packed file and the same C, but for the comment
// that names the source and whose it is. A font from standard input cannot tell before it
// is read that --metrics is to be written, so it is refused.
TEST(FontRuns, MetricsWrittenThenReadBackGiveTheSameOutputs) {
    if (!pngBuiltIn()) GTEST_SKIP() << "this build writes no PNG";
    ScratchDir dir;
    // The header's name is in the source, so each run has its own folder.
    fs::create_directory(dir.file("a"));
    fs::create_directory(dir.file("b"));
    const std::string font = fixture("tiny.ttf");
    ASSERT_EQ(pack({"-q", "--size=10", "--codes=32,65,77,103", "--sheet-out=" + dir.file("f.png"),
                    "--metrics=" + dir.file("f.txt"), font, dir.file("a.bin")})
                  .exitStatus,
              0);
    ASSERT_EQ(pack({"-q", "--metrics=" + dir.file("f.txt"), dir.file("f.png"), dir.file("b.bin")})
                  .exitStatus,
              0);
    EXPECT_EQ(readBinaryFile(dir.file("a.bin")), readBinaryFile(dir.file("b.bin")));
    EXPECT_NE(textOf(readBinaryFile(dir.file("f.txt"))).find("U+0067 g 3\n"), std::string::npos);

    ASSERT_EQ(pack({"-q", "--size=10", "--codes=32,65,77,103", "--format=c", "--name=font",
                    "--header=" + dir.file("a/font.h"), "--metrics=" + dir.file("g.txt"), font,
                    dir.file("a/font.c")})
                  .exitStatus,
              0);
    EXPECT_EQ(readBinaryFile(dir.file("f.txt")), readBinaryFile(dir.file("g.txt")));
    ASSERT_EQ(pack({"-q", "--format=c", "--name=font", "--header=" + dir.file("b/font.h"),
                    "--metrics=" + dir.file("f.txt"), dir.file("f.png"), dir.file("b/font.c")})
                  .exitStatus,
              0);
    // The font's comment names the font and its license, the sheet's the
    // sheet and its maker.
    const auto afterComment = [](const Bytes& bytes) {
        const std::string text = textOf(bytes);
        return text.substr(text.find("*/\n"));
    };
    // A path as a C comment holds it: a backslash (Windows' separator) doubled.
    const auto inComment = [](const std::string& path) {
        std::string text;
        for (const char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return text;
    };
    const std::string source = textOf(readBinaryFile(dir.file("a/font.c")));
    EXPECT_NE(source.find(" from the font '" + inComment(font) + "':\n"), std::string::npos)
        << source;
    EXPECT_NE(source.find("\n * Its glyphs are the font's, under its license;"), std::string::npos);
    EXPECT_NE(textOf(readBinaryFile(dir.file("b/font.c")))
                  .find(" from the cell sheet '" + inComment(dir.file("f.png")) + "':\n"),
              std::string::npos);
    EXPECT_EQ(afterComment(readBinaryFile(dir.file("a/font.c"))),
              afterComment(readBinaryFile(dir.file("b/font.c"))));
    const std::string header = textOf(readBinaryFile(dir.file("a/font.h")));
    EXPECT_NE(header.find("FONT_BASELINE"), std::string::npos);
    EXPECT_EQ(afterComment(readBinaryFile(dir.file("a/font.h"))),
              afterComment(readBinaryFile(dir.file("b/font.h"))));

    RunOptions fromStandardInput;
    fromStandardInput.stdinPath = font;
    const CommandResult piped = runProgramWith(
        CELLPACK_BINARY, {"--size=10", "--metrics=" + dir.file("p.txt"), "-", dir.file("p.bin")},
        fromStandardInput);
    EXPECT_EQ(piped.exitStatus, 2);
    EXPECT_NE(piped.err.find("--metrics writes a font's metrics when FONT is a named file"),
              std::string::npos)
        << piped.err;
    EXPECT_FALSE(fs::exists(dir.file("p.bin")));
    EXPECT_FALSE(fs::exists(dir.file("p.txt")));
}

// What a font run refuses: the command line the font cannot serve (exit
// 2), and a font that FreeType or cellpack cannot read (exit 1); either
// leaves OUT as it was.
struct Refused {
    const char* name;
    std::vector<std::string> args;  // before SHEET; "@" is the sheet's place
    const char* sheet;              // a fixture, or a file the case writes
    int exitStatus;
    std::string errStart;  // after "cellpack: "
};

TEST(FontRuns, RefusalsLeaveOutAlone) {
    ScratchDir dir;
    // A TrueType font cut short, a gzip file of something else, a BMP.
    Bytes broken = readBinaryFile(fixture("tiny.ttf"));
    broken.resize(40);
    writeBinaryFile(dir.file("broken.ttf"), broken);
    writeBinaryFile(dir.file("notes.gz"),
                    Bytes{0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x2B, 0x49,
                          0x2D, 0x2E, 0x01, 0x00, 0x0C, 0x7E, 0x7F, 0xD8, 0x04, 0x00, 0x00, 0x00});
    writeBinaryFile(dir.file("sheet.bmp"),
                    readBinaryFile(std::string(CELLPACK_EXAMPLES_DIR) + "/worked-example.bmp"));
    const std::vector<Refused> cases = {
        {"more than 255 codes",
         {"--size=10", "--codes=0-255"},
         "tiny.ttf",
         2,
         "--codes=0-255 gives more than 255 codes, the most cells a packed file holds"},
        {"more than 255 codes in pieces",
         {"--size=10", "--codes=1-200,300-355"},
         "tiny.ttf",
         2,
         "--codes=1-200,300-355 gives more than 255 codes"},
        {"a code twice, across a range",
         {"--size=10", "--codes=60-70,0x41"},
         "tiny.ttf",
         2,
         "--codes=60-70,0x41 gives U+0041 twice; give each code once"},
        {"a range backwards",
         {"--size=10", "--codes=65,90-80"},
         "tiny.ttf",
         2,
         "--codes=65,90-80: '90-80' is neither a code nor a range"},
        {"no --size for a scalable font",
         {},
         "tiny.ttf",
         2,
         "'@': a scalable font needs --size=N, its size in pixels"},
        {"a strike the font lacks",
         {"--size=12"},
         "tiny.bdf",
         2,
         "'@': the font has no strike 12 pixels high; its one strike is 10 pixels high"},
        {"a face the font lacks",
         {"--size=10", "--face=1"},
         "tiny.ttf",
         2,
         "'@': --face=1, but the font holds one face (0)"},
        {"--first-code beside a font",
         {"--size=10", "-fc", "--header=x.h", "--first-code=32"},
         "tiny.ttf",
         2,
         "--first-code is given by --codes for a font: leave it out"},
        {"a font's option beside a drawn sheet",
         {"--size=10"},
         "sheet.bmp",
         2,
         "--size is for a font, and '@' is a drawn sheet"},
        {"a glyph beyond 255 x 255",
         {"--size=400", "--codes=65,77"},
         "tiny.ttf",
         1,
         "cannot pack '@': cells up to 200 x 320 pixels inside, but a packed cell file holds "
         "cells of at most 255 x 255"},
        {"an advance beyond a byte, with C output",
         {"--size=700", "--codes=32", "-fc"},
         "tiny.ttf",
         1,
         "cannot load sheet '@': the advance of U+0020 is 280 pixels, but the metrics of C "
         "output and --metrics hold advances of 0 to 255"},
        {"a sheet beyond the image limits",
         {"--size=4000"},
         "tiny.ttf",
         1,
         "cannot load sheet '@': its glyphs' cells of "},
        {"a transparent key colour for a BMP sheet",
         {"--size=10", "--sheet-out=x.bmp", "--colours=#00000000,#000000,#555555,#AAAAAA,#FFFFFF"},
         "tiny.ttf",
         2,
         "--colours: '#00000000' is transparent"},
        {"a broken font",
         {"--size=10"},
         "broken.ttf",
         1,
         "cannot load sheet '@': FreeType refuses it: error 0x"},
        {"a gzip file of no PCF",
         {},
         "notes.gz",
         1,
         "cannot load sheet '@': a gzip file that holds no PCF font"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sheet = fs::exists(dir.file(c.sheet)) ? fs::path(dir.file(c.sheet))
                                                             : fs::path(fixture(c.sheet));
        writeBinaryFile(dir.file("out.bin"), Bytes{'o', 'l', 'd'});
        const auto before = snapshot(dir.path());
        std::vector<std::string> args = c.args;
        args.push_back(sheet.string());
        args.push_back(dir.file("out.bin"));
        const CommandResult run = pack(args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        std::string expected = "cellpack: " + c.errStart;
        if (const std::size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, sheet.string());
        EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
        if (c.exitStatus == 1) {
            EXPECT_EQ(lineNotInManual("cellpack", run.err), "");
        }
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// The font's two warnings: a line each, a failure under --strict, none
// with --allow. A BDF without CHARSET_REGISTRY has no Unicode map.
TEST(FontRuns, MissingGlyphsAndAForeignMapWarn) {
    ScratchDir dir;
    std::string bdf = textOf(readBinaryFile(fixture("tiny.bdf")));
    for (const char* line : {"CHARSET_REGISTRY \"ISO10646\"\n", "CHARSET_ENCODING \"1\"\n"})
        bdf.erase(bdf.find(line), std::string(line).size());
    bdf.replace(bdf.find("STARTPROPERTIES 4"), 17, "STARTPROPERTIES 2");
    writeBinaryFile(dir.file("own-map.bdf"), Bytes(bdf.begin(), bdf.end()));
    struct Warned {
        std::string sheet;
        std::string codes;
        std::string kind;
        std::string line;
    };
    const std::vector<Warned> cases = {
        {fixture("tiny.ttf"), "--codes=65-70", "missing-glyphs",
         "cellpack: warning: '" + fixture("tiny.ttf") +
             "' has no glyph for 5 of the 6 codes asked for (U+0042, U+0043, U+0044, U+0045, "
             "U+0046): their cells are empty\n"},
        {fixture("tiny.ttf"), "--codes=0x100-0x10A", "missing-glyphs",
         "cellpack: warning: '" + fixture("tiny.ttf") +
             "' has no glyph for 11 of the 11 codes asked for (U+0100, U+0101, U+0102, U+0103, "
             "U+0104, U+0105, U+0106, U+0107 and 3 more): their cells are empty\n"},
        {dir.file("own-map.bdf"), "--codes=65", "no-unicode-map",
         "cellpack: warning: '" + dir.file("own-map.bdf") +
             "' has no Unicode character map, so --codes were looked up in its own map: they "
             "are the font's own numbers for its glyphs, not Unicode's\n"},
    };
    for (const Warned& c : cases) {
        SCOPED_TRACE(c.codes + " " + c.kind);
        const std::string out = dir.file("out.bin");
        const CommandResult warned = pack({"-q", "--size=10", c.codes, c.sheet, out});
        EXPECT_EQ(warned.exitStatus, 0);
        EXPECT_EQ(warned.err, c.line);
        EXPECT_EQ(lineNotInManual("cellpack", warned.err), "");
        fs::remove(out);
        const CommandResult strict = pack({"-q", "--strict", "--size=10", c.codes, c.sheet, out});
        EXPECT_EQ(strict.exitStatus, 1);
        EXPECT_FALSE(fs::exists(out));
        const CommandResult allowed =
            pack({"-q", "--strict", "--allow=" + c.kind, "--size=10", c.codes, c.sheet, out});
        EXPECT_EQ(allowed.exitStatus, 0) << allowed.err;
        EXPECT_EQ(allowed.err, "");
    }
}

// A font is recognised as OUT, as the --header or --sheet-out file, and
// never replaced.
TEST(FontRuns, AFontIsNeverReplaced) {
    ScratchDir dir;
    const Bytes font = readBinaryFile(fixture("tiny.ttf"));
    writeBinaryFile(dir.file("sheet.bmp"),
                    readBinaryFile(std::string(CELLPACK_EXAMPLES_DIR) + "/worked-example.bmp"));
    writeBinaryFile(dir.file("font.bin"), font);
    writeBinaryFile(dir.file("font.h"), font);
    writeBinaryFile(dir.file("font.bmp"), font);
    const std::vector<std::vector<std::string>> cases = {
        {dir.file("sheet.bmp"), dir.file("font.bin")},
        {"--header=" + dir.file("font.h"), dir.file("sheet.bmp"), dir.file("x.c")},
        {"--size=10", "--sheet-out=" + dir.file("font.bmp"), fixture("tiny.ttf"),
         dir.file("x.bin")},
    };
    for (const std::vector<std::string>& args : cases) {
        const auto before = snapshot(dir.path());
        const CommandResult run = pack(args);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find("is a TrueType font, not a"), std::string::npos) << run.err;
        EXPECT_EQ(lineNotInManual("cellpack", run.err), "");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// Debian's own fonts, where they are installed: DejaVu Sans (TrueType) at
// three sizes and both levels, the fixed font of xfonts-base and Terminus
// (PCF, gzip-compressed); printable ASCII packs without a warning.
TEST(FontRuns, DebiansFontsPack) {
    struct Installed {
        const char* path;
        std::vector<std::string> options;
    };
    const std::vector<Installed> fonts = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {"--size=8"}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {"--size=12", "--levels=2"}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", {"--size=16"}},
        {"/usr/share/fonts/X11/misc/6x13.pcf.gz", {}},
        {"/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz", {"--levels=2"}},
    };
    ScratchDir dir;
    int found = 0;
    for (const Installed& font : fonts) {
        if (!fs::exists(font.path)) continue;
        ++found;
        SCOPED_TRACE(font.path);
        std::vector<std::string> args = font.options;
        args.insert(args.begin(), "-q");
        args.push_back(font.path);
        args.push_back(dir.file("out.bin"));
        const CommandResult run = pack(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const CommandResult listed = runProgram(CELLUNPACK_BINARY, {dir.file("out.bin")});
        EXPECT_EQ(listed.exitStatus, 0) << listed.err;
        // 95 codes on 16 columns: six rows, the last cell empty.
        EXPECT_EQ(listed.out.rfind("96 cells\n", 0), 0u) << listed.out.substr(0, 400);
    }
    if (found == 0)
        GTEST_SKIP() << "none of fonts-dejavu-core, xfonts-base, xfonts-terminus is installed";
}

}  // namespace
}  // namespace cellpack::testing
