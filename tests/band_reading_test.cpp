// SPDX-License-Identifier: MIT
// Reading a sheet a band at a time against reading it whole: every form of
// uncompressed BMP in both row orders and every form of PNG, from a file
// and through a pipe, with and without the report, gives the run that the
// whole-sheet path gives, byte for byte, also for a PNG cut short or with
// a damaged chunk after its image data; and a BMP file that changes size
// while its bands are read fails cleanly or reads as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bmp_forms.h"
#include "bmp_writer.h"
#include "decode/load_sheet.h"
#include "encode/packed/pack_bands.h"
#include "fifo_feed.h"
#include "same_as_whole_sheet.h"
#if CELLPACK_HAS_PNG
#include "png_writer.h"
#endif
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

// One row of the sheet below: column 0, the three cell interiors of four
// pixels (the column marks between them are empty), the key column.
std::string sheetRow(char column0, const char* c0, const char* c1, const char* c2, char key) {
    return std::string(1, column0) + c0 + "." + c1 + "." + c2 + std::string(1, key);
}

// Three cell rows of different heights between rows of no cell (one above
// the first mark, one below the last), so the pass reads bands of cell rows
// and bands outside them; one off-key pixel ('?') for the warning that the
// band pass tallies itself.
PixelTable bandedSheet() {
    return sheetFromText({
        ".----.----.----.",  // y = 0: column marks at x = 0, 5, 10, 15 (the key)
        sheetRow('-', "....", "....", "....", '3'),
        sheetRow('.', "....", "....", "....", '2'),  // y = 2: first row mark
        sheetRow('-', ".32.", "..3.", "10..", '1'),
        sheetRow('-', "3?..", "....", ".22.", '0'),
        sheetRow('-', "....", "0...", "....", '.'),
        sheetRow('.', "....", "....", "....", '.'),  // y = 6
        sheetRow('-', "....", "3333", "....", '.'),
        sheetRow('-', "....", "3..3", "..1.", '.'),
        sheetRow('-', "....", "3..3", "....", '.'),
        sheetRow('-', "....", "3333", "....", '.'),
        sheetRow('-', "....", "....", "...2", '.'),
        sheetRow('.', "....", "....", "....", '.'),  // y = 12
        sheetRow('-', "2...", "....", "....", '.'),
        sheetRow('-', "...1", "....", "....", '.'),
        sheetRow('.', "....", "....", "....", '.'),  // y = 15: last row mark
        sheetRow('-', "....", "....", "....", '.'),
    });
}

bool isRle(const BmpOptions& options) {
    return options.compression == BmpCompression::Rle8 ||
           options.compression == BmpCompression::Rle4;
}

// Every readable form, bottom-up and, where the form can be, top-down.
std::vector<BmpForm> formsInBothRowOrders() {
    std::vector<BmpForm> forms;
    for (BmpForm form : readableBmpForms(4)) {
        if (form.options.topDown) continue;
        forms.push_back(form);
        if (isRle(form.options) || form.options.headerSize < 40) continue;
        form.name += " top-down";
        form.options.topDown = true;
        forms.push_back(form);
    }
    return forms;
}

PackOptions packing(const std::string& sheet, const std::string& out, bool quiet) {
    PackOptions options = packPaths(sheet, out);
    options.quiet = quiet;
    return options;
}

// The text of a run on `from` as if it had been given `to`.
void renamePath(PackRun& run, const std::string& from, const std::string& to) {
    for (std::string* text : {&run.report, &run.errors})
        for (std::size_t at = text->find(from); at != std::string::npos;
             at = text->find(from, at + to.size()))
            text->replace(at, from.size(), to);
}

// The runs of `file`, saved as `sheet`, with and without the report, from
// the file and through a pipe, each against the whole-sheet run from the
// file, which exits with `status`.
// The sheet at `sheet` is read for bands when `bands` says so, and then is
// one the band pass packs itself, giving up nothing to the whole-sheet path.
void expectBandsPackedAlone(const std::string& sheet, bool bands, const std::string& name) {
    const std::unique_ptr<OpenedSheet> opened = openSheet(StreamPath::input(sheet), true);
    ASSERT_EQ(opened->rows() != nullptr, bands) << name;
    if (opened->rows() == nullptr) return;
    SheetProgress quiet;
    const Result<std::optional<PackedSheet>> banded = packSheetInBands(*opened->rows(), quiet);
    ASSERT_TRUE(banded) << name << ": " << banded.error();
    EXPECT_TRUE(banded->has_value()) << name;
}

void expectFileAndPipeRunsAsWhole(const ScratchDir& dir, const std::string& sheet,
                                  const std::vector<std::uint8_t>& file, const std::string& name,
                                  int status) {
    const std::string out = dir.file("cells.bin");
    for (const bool quiet : {true, false}) {
        const std::string label = name + (quiet ? " -q" : " with the report");
        expectSameAsWholeSheet(packing(sheet, out, quiet), label + " from a file");
#ifndef _WIN32
        const PackRun whole = runPackWhole(packing(sheet, out, quiet));
        EXPECT_EQ(whole.status, status) << label;
        PackRun piped;
        PipeFeed feed;
        feed.head = file;
        ASSERT_TRUE(readThroughFifo(dir, feed, [&](const std::string& fifo) {
            piped = runPack(packing(fifo, out, quiet));
            renamePath(piped, fifo, sheet);
        }));
        EXPECT_EQ(piped, whole) << label << " through a pipe";
#endif
    }
}

TEST(BandReading, EveryFormAndRowOrderFromAFileAndAPipeGivesTheWholeSheetRun) {
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    for (const BmpForm& form : formsInBothRowOrders()) {
        const std::vector<std::uint8_t> file = encodeBmp(bandedSheet(), form.options);
        writeBinaryFile(sheet, file);
        // Every uncompressed form is read in bands, and this sheet is one
        // the band pass packs itself; RLE data is decoded whole.
        expectBandsPackedAlone(sheet, !isRle(form.options), form.name);
        expectFileAndPipeRunsAsWhole(dir, sheet, file, form.name, 0);
    }
}

// A sheet of fewer rows than the key reads its key partly from outside the
// image: the short key's warning, the same both ways.
TEST(BandReading, SheetsShorterThanTheKeyGiveTheWholeSheetRun) {
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    const PixelTable full = bandedSheet();
    for (std::int32_t height = 1; height < 5; ++height) {
        PixelTable table = full;
        table.height = height;
        table.pixels.resize(static_cast<std::size_t>(height * table.width));
        for (const bool topDown : {false, true}) {
            BmpOptions options;
            options.topDown = topDown;
            writeBinaryFile(sheet, encodeBmp(table, options));
            for (const bool quiet : {true, false})
                expectSameAsWholeSheet(packing(sheet, dir.file("cells.bin"), quiet),
                                       std::to_string(height) + " rows" +
                                           (topDown ? " top-down" : "") + (quiet ? " -q" : ""));
        }
    }
}

// Cell rows of four pixels between row marks every five rows (as the column
// marks are), or every `spacing` rows, from y = 0:
// taller than the rows the pass reads of column 0 before it guesses the
// rest from its first two marks, drawn on the second row of each cell row.
// `column0` then sets column 0 of some rows.
constexpr std::int32_t kRegularRows = 121;

PixelTable regularSheet(const std::vector<std::pair<std::int32_t, char>>& column0,
                        std::int32_t spacing = 5) {
    const char* key = ".3210";
    std::vector<std::string> rows{".----.----.----."};
    for (std::int32_t y = 1; y < kRegularRows; ++y) {
        const char keyPixel = y < 5 ? key[y] : '.';
        const char mark = y % spacing == 0 ? '.' : '-';
        if (y % spacing != 2)
            rows.push_back(sheetRow(mark, "....", "....", "....", keyPixel));
        else
            rows.push_back(y % 10 == 2 ? sheetRow(mark, ".32.", "1...", "..0.", keyPixel)
                                       : sheetRow(mark, "....", "..2.", "....", keyPixel));
    }
    for (const auto& [y, pixel] : column0) rows[static_cast<std::size_t>(y)][0] = pixel;
    return sheetFromText(rows);
}

// Column 0 below the rows read ahead is taken from the bands: a guess that
// a band belies starts the pass again with the whole column read, a sheet
// whose column 0 then warns goes to the whole-sheet path, and every run is
// still the whole-sheet run.
TEST(BandReading, Column0GuessedFromItsFirstMarksIsCheckedByTheBands) {
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, char>> column0;
        std::int32_t spacing;
        bool startsAgain;
        bool packed;
    };
    const Case cases[] = {
        {"marks evenly spaced", {}, 5, false, true},
        {"marks evenly spaced, further apart than the columns'", {}, 6, false, true},
        {"a mark missing far down", {{95, '-'}}, 5, true, false},
        {"an extra mark far down", {{98, '.'}}, 5, true, true},
        {"the last mark missing", {{120, '-'}}, 5, true, false},
        {"ink on column 0 far down", {{99, '3'}}, 5, false, false},
        {"the first two marks closer than the rest", {{5, '-'}, {3, '.'}}, 5, true, true},
    };
    for (const Case& c : cases) {
        for (const bool topDown : {false, true}) {
            const std::string label = std::string(c.name) + (topDown ? " top-down" : "");
            BmpOptions options;
            options.topDown = topDown;
            writeBinaryFile(sheet, encodeBmp(regularSheet(c.column0, c.spacing), options));
            const std::unique_ptr<OpenedSheet> opened = openSheet(StreamPath::input(sheet), true);
            ASSERT_NE(opened->rows(), nullptr) << label;
            SheetProgress quiet;
            std::int32_t restarts = 0;
            const Result<std::optional<PackedSheet>> banded =
                packSheetInBands(*opened->rows(), quiet, [&] { ++restarts; });
            ASSERT_TRUE(banded) << label << ": " << banded.error();
            EXPECT_EQ(restarts, c.startsAgain ? 1 : 0) << label;
            EXPECT_EQ(banded->has_value(), c.packed) << label;
            for (const bool quietRun : {true, false})
                expectSameAsWholeSheet(packing(sheet, dir.file("cells.bin"), quietRun),
                                       label + (quietRun ? " -q" : " with the report"));
        }
    }
}

// A palette index beyond the palette is found in the bands as they are read:
// the run fails as the whole-sheet run does, naming the first such pixel in
// file order, wherever on the sheet the pixels lie (a cell, column 0 below
// the rows read ahead, the key column).
TEST(BandReading, APaletteIndexBeyondThePaletteFailsAsTheWholeSheetRunDoes) {
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> pixels;  // x, y
    };
    const Case cases[] = {
        {"in a cell", {{6, 52}}},
        {"in two rows, far apart", {{6, 32}, {2, 92}}},
        {"in column 0 far down", {{0, 100}}},
        {"in the key", {{15, 3}}},
    };
    for (const Case& c : cases) {
        for (const bool topDown : {false, true}) {
            const std::string label = std::string(c.name) + (topDown ? " top-down" : "");
            BmpOptions options;
            options.bitsPerPixel = 8;
            options.topDown = topDown;
            std::vector<std::uint8_t> file = encodeBmp(regularSheet({}), options);
            // Rows of 16 one-byte pixels, no padding; the palette has six.
            for (const auto& [x, y] : c.pixels) {
                const std::int32_t stored = topDown ? y : kRegularRows - 1 - y;
                file[pixelDataOffset(file) + static_cast<std::size_t>(stored * 16 + x)] = 9;
            }
            writeBinaryFile(sheet, file);
            for (const bool quiet : {true, false}) {
                const PackOptions run = packing(sheet, dir.file("cells.bin"), quiet);
                EXPECT_NE(runPack(run).status, 0) << label;
                expectSameAsWholeSheet(run, label + (quiet ? " -q" : " with the report"));
            }
        }
    }
}

// Pixels of 16 or 32 bits with alpha: the whole-sheet decoder looks at every
// pixel's alpha, and warns once it has seen both transparent and opaque
// ones; the bands look at each part of a row as they read it, and at the
// parts no cell or check reads (column 0 left of the first column mark)
// before they move on. One transparent pixel anywhere on an opaque sheet
// warns both ways.
struct AlphaForm {
    const char* name;
    BmpOptions options;
    std::uint32_t alphaBits;  // of the stored pixel
};

std::vector<AlphaForm> alphaForms() {
    std::vector<AlphaForm> forms;
    BmpOptions plain32;
    plain32.bitsPerPixel = 32;
    forms.push_back({"32-bit, the fourth byte", plain32, 0xFF000000u});
    BmpOptions masked32 = plain32;
    masked32.headerSize = 108;
    masked32.compression = BmpCompression::AlphaBitFields;
    masked32.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    forms.push_back({"32-bit with an alpha mask", masked32, 0xFF000000u});
    BmpOptions masked16;
    masked16.bitsPerPixel = 16;
    masked16.headerSize = 108;
    masked16.compression = BmpCompression::AlphaBitFields;
    masked16.masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
    forms.push_back({"16-bit 1-5-5-5", masked16, 0x8000u});
    return forms;
}

// `table` with a column put in front of column 0, so the first column mark
// is at x = 1 and column 0 lies left of it. Its row marks are a row lower
// than the table's, every five rows from y = 1, so row 0 alone lies above
// them, and the table's own mark rows, all separator, are the empty last
// rows of the cells; a last mark row closes the last cell row.
PixelTable withColumnLeftOfTheMarks(const PixelTable& table) {
    PixelTable wider{table.width + 1, table.height + 1, {}};
    for (std::int32_t y = 0; y < table.height; ++y) {
        wider.pixels.push_back(y >= 1 && (y - 1) % 5 == 0 ? kMagenta : kBlue);
        for (std::int32_t x = 0; x < table.width; ++x) wider.pixels.push_back(table.at(x, y));
    }
    wider.pixels.resize(wider.pixels.size() + static_cast<std::size_t>(wider.width), kMagenta);
    return wider;
}

// Every stored pixel's alpha bits set, but those of the pixel at (x, y)
// when there is one.
void setAlpha(std::vector<std::uint8_t>& file, const PixelTable& table, const AlphaForm& form,
              std::optional<std::pair<std::int32_t, std::int32_t>> clear) {
    const std::size_t bytes = static_cast<std::size_t>(form.options.bitsPerPixel / 8);
    const std::size_t stride = (static_cast<std::size_t>(table.width) * bytes + 3) / 4 * 4;
    for (std::int32_t y = 0; y < table.height; ++y)
        for (std::int32_t x = 0; x < table.width; ++x) {
            const std::int32_t stored = form.options.topDown ? y : table.height - 1 - y;
            std::uint8_t* pixel = file.data() + pixelDataOffset(file) +
                                  static_cast<std::size_t>(stored) * stride +
                                  static_cast<std::size_t>(x) * bytes;
            const bool transparent = clear && clear->first == x && clear->second == y;
            for (std::size_t k = 0; k < bytes; ++k) {
                const auto bits = static_cast<std::uint8_t>(form.alphaBits >> (8 * k));
                pixel[k] =
                    static_cast<std::uint8_t>(transparent ? pixel[k] & ~bits : pixel[k] | bits);
            }
        }
}

bool warnsOfAlpha(const std::vector<DecoderWarning>& warnings) {
    return std::any_of(warnings.begin(), warnings.end(), [](const DecoderWarning& warning) {
        return std::holds_alternative<IgnoredAlpha>(warning);
    });
}

TEST(BandReading, OneTransparentPixelAnywhereWarnsAsTheWholeSheetRunDoes) {
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    struct Case {
        const char* name;
        std::optional<std::pair<std::int32_t, std::int32_t>> pixel;  // x, y on the sheet
    };
    // On the sheet with column 0 left of the marks, the column marks are at
    // x = 1, 6, 11, 16 and the row marks at y = 1, 6, 11, ... 121.
    const Case cases[] = {
        {"none", std::nullopt},
        {"in a cell", {{7, 52}}},
        {"in column 0 far down", {{0, 103}}},
        {"on a column mark", {{11, 33}}},
        {"on a row mark", {{7, 61}}},
        {"in the key", {{16, 2}}},
        {"in the key column below the key", {{16, 90}}},
    };
    const PixelTable table = withColumnLeftOfTheMarks(regularSheet({}));
    for (AlphaForm form : alphaForms())
        for (const bool topDown : {false, true})
            for (const Case& c : cases) {
                form.options.topDown = topDown;
                const std::string label = std::string(form.name) + (topDown ? " top-down" : "") +
                                          ", transparent: " + c.name;
                std::vector<std::uint8_t> file = encodeBmp(table, form.options);
                setAlpha(file, table, form, c.pixel);
                writeBinaryFile(sheet, file);
                const std::unique_ptr<OpenedSheet> whole =
                    openSheet(StreamPath::input(sheet), false);
                const Result<DecodedSheet> decoded = whole->decodeWhole();
                ASSERT_TRUE(decoded) << label << ": " << decoded.error();
                EXPECT_EQ(warnsOfAlpha(decoded->warnings), c.pixel.has_value()) << label;
                // The pass that reads column 0 whole, first.
                const std::unique_ptr<OpenedSheet> opened =
                    openSheet(StreamPath::input(sheet), true);
                ASSERT_NE(opened->rows(), nullptr) << label;
                SheetProgress quiet;
                const Result<std::optional<PackedSheet>> banded =
                    packSheetInBands(*opened->rows(), quiet);
                ASSERT_TRUE(banded && banded->has_value()) << label;
                EXPECT_EQ(warnsOfAlpha(opened->rows()->warnings()), c.pixel.has_value()) << label;
                // The run, which guesses column 0 from its first marks.
                expectSameAsWholeSheet(packing(sheet, dir.file("cells.bin"), true), label);
            }
}

// The rows of a sheet file, with `change` done to the file just before the
// first band after row 0 (the first read of whole rows), column 0 and the
// key column have been read.
class ChangedMidway final : public SheetRows {
public:
    ChangedMidway(SheetRows& rows, std::function<void()> change)
        : rows_(rows), change_(std::move(change)) {}
    std::int32_t width() const override { return rows_.width(); }
    std::int32_t height() const override { return rows_.height(); }
    Status readRows(std::int32_t first, std::int32_t end, Colour* out) override {
        if (++bands_ == 2) change_();
        return rows_.readRows(first, end, out);
    }
    Status readColumns(std::int32_t first, std::int32_t end, std::int32_t left, std::int32_t right,
                       Colour* out) override {
        if (++bands_ == 2) change_();
        return rows_.readColumns(first, end, left, right, out);
    }
    Status readColumn(std::int32_t x, std::int32_t first, std::int32_t end, Colour* out) override {
        return rows_.readColumn(x, first, end, out);
    }
    std::vector<DecoderWarning> warnings() override { return rows_.warnings(); }

private:
    SheetRows& rows_;
    std::function<void()> change_;
    std::int32_t bands_ = 0;
};

// The sheet above over more rows than the first read of a file (its
// headers, 4096 bytes) takes in: 117 rows of 48 bytes.
constexpr std::int32_t kTallerRows = 117;

PixelTable tallerSheet() {
    PixelTable table = bandedSheet();
    const std::vector<std::uint32_t> lastRow(table.pixels.end() - table.width, table.pixels.end());
    while (table.height < kTallerRows) {
        table.pixels.insert(table.pixels.end(), lastRow.begin(), lastRow.end());
        ++table.height;
    }
    return table;
}

TEST(BandReading, AFileThatChangesSizeWhileReadFailsCleanlyOrReadsAsItWas) {
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    // The size the file is given midway, from its bytes.
    using NewSize = std::uintmax_t (*)(const std::vector<std::uint8_t>& file);
    struct Case {
        const char* name;
        NewSize size;
        bool fails;
    };
    // 16 pixels of 24 bits: rows of 48 bytes, no padding.
    const Case cases[] = {
        {"cut by the last pixel's last byte",
         [](const std::vector<std::uint8_t>& file) -> std::uintmax_t {
             return pixelDataOffset(file) + 48 * kTallerRows - 1;
         },
         true},
        {"cut to half",
         [](const std::vector<std::uint8_t>& file) -> std::uintmax_t { return file.size() / 2; },
         true},
        {"grown",
         [](const std::vector<std::uint8_t>& file) -> std::uintmax_t { return file.size() + 4096; },
         false},
    };
    for (const bool topDown : {false, true}) {
        BmpOptions options;
        options.topDown = topDown;
        const std::vector<std::uint8_t> file = encodeBmp(tallerSheet(), options);
        writeBinaryFile(sheet, file);
        SheetProgress quiet;
        const std::unique_ptr<OpenedSheet> untouched = openSheet(StreamPath::input(sheet), true);
        const Result<std::optional<PackedSheet>> expected =
            packSheetInBands(*untouched->rows(), quiet);
        ASSERT_TRUE(expected && expected->has_value());
        for (const Case& c : cases) {
            for (const bool guessing : {false, true}) {
                const std::string label = std::string(c.name) + (topDown ? " top-down" : "") +
                                          (guessing ? ", column 0 guessed" : "");
                writeBinaryFile(sheet, file);
                const std::unique_ptr<OpenedSheet> opened =
                    openSheet(StreamPath::input(sheet), true);
                ASSERT_NE(opened->rows(), nullptr);
                ChangedMidway rows(*opened->rows(),
                                   [&] { std::filesystem::resize_file(sheet, c.size(file)); });
                const Result<std::optional<PackedSheet>> got =
                    guessing ? packSheetInBands(rows, quiet, [] {}) : packSheetInBands(rows, quiet);
                if (c.fails) {
                    ASSERT_FALSE(got) << label;
                    EXPECT_EQ(got.error(), "the file became shorter while being read") << label;
                    continue;
                }
                ASSERT_TRUE(got && got->has_value()) << label;
                const std::span<const std::uint8_t> bytes = (*got)->bytes();
                const std::span<const std::uint8_t> want = (*expected)->bytes();
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), want.begin(), want.end()))
                    << label;
            }
        }
    }
}

#if CELLPACK_HAS_PNG
// The banded sheet in inks that a form can store exactly: its own colours,
// or distinct greys for the gray forms.
PixelTable bandedSheetIn(PngColourType type) {
    PixelTable table = bandedSheet();
    if (type != PngColourType::Gray && type != PngColourType::GrayAlpha) return table;
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> greys = {
        {kMagenta, 0xFFFFFF}, {kBlack, 0x000000}, {kGrey, 0x444444}, {kLightGrey, 0x888888},
        {kWhite, 0xCCCCCC},   {kBlue, 0x111111},  {kRed, 0x222222}};
    for (std::uint32_t& pixel : table.pixels)
        for (const auto& [from, to] : greys)
            if (pixel == from) {
                pixel = to;
                break;
            }
    return table;
}

// One alpha a pixel of the banded sheet: the colour between the marks
// ('-') transparent, the rest opaque.
std::vector<std::uint8_t> betweenMarksTransparent(const PixelTable& table, std::uint32_t between) {
    std::vector<std::uint8_t> alpha;
    for (const std::uint32_t pixel : table.pixels) alpha.push_back(pixel == between ? 0 : 255);
    return alpha;
}

struct PngBandForm {
    const char* name;
    PngColourType type;
    int depth;
    enum { Opaque, AlphaOrTrns, TrnsColour } transparency;
    bool interlaced;
};

TEST(BandReading, EveryPngFormFromAFileAndAPipeGivesTheWholeSheetRun) {
    const PngBandForm forms[] = {
        {"palette 8-bit", PngColourType::Palette, 8, PngBandForm::Opaque, false},
        {"palette 4-bit", PngColourType::Palette, 4, PngBandForm::Opaque, false},
        {"palette 8-bit with tRNS", PngColourType::Palette, 8, PngBandForm::AlphaOrTrns, false},
        {"RGB 8-bit", PngColourType::Rgb, 8, PngBandForm::Opaque, false},
        {"RGB 8-bit with a tRNS colour", PngColourType::Rgb, 8, PngBandForm::TrnsColour, false},
        {"RGB 16-bit", PngColourType::Rgb, 16, PngBandForm::Opaque, false},
        {"RGB 16-bit with a tRNS colour", PngColourType::Rgb, 16, PngBandForm::TrnsColour, false},
        {"RGBA 8-bit", PngColourType::Rgba, 8, PngBandForm::AlphaOrTrns, false},
        {"RGBA 16-bit", PngColourType::Rgba, 16, PngBandForm::AlphaOrTrns, false},
        {"gray 4-bit", PngColourType::Gray, 4, PngBandForm::Opaque, false},
        {"gray 8-bit with a tRNS colour", PngColourType::Gray, 8, PngBandForm::TrnsColour, false},
        {"gray 16-bit", PngColourType::Gray, 16, PngBandForm::Opaque, false},
        {"gray and alpha 8-bit", PngColourType::GrayAlpha, 8, PngBandForm::AlphaOrTrns, false},
        {"gray and alpha 16-bit", PngColourType::GrayAlpha, 16, PngBandForm::AlphaOrTrns, false},
        {"palette 8-bit interlaced", PngColourType::Palette, 8, PngBandForm::Opaque, true},
    };
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.png");
    for (const PngBandForm& form : forms) {
        const PixelTable table = bandedSheetIn(form.type);
        // The colour between the marks, column 0 of row 1.
        const std::uint32_t between = table.pixels[static_cast<std::size_t>(table.width)];
        PngOptions options;
        options.type = form.type;
        options.depth = form.depth;
        options.interlaced = form.interlaced;
        if (form.transparency == PngBandForm::AlphaOrTrns)
            options.alpha = betweenMarksTransparent(table, between);
        options.hasTransparentColour = form.transparency == PngBandForm::TrnsColour;
        options.transparentColour = between;
        const std::vector<std::uint8_t> file = encodePng(table, options);
        writeBinaryFile(sheet, file);
        // Each form but the interlaced one is read for bands, and this sheet
        // is one the band pass packs itself.
        expectBandsPackedAlone(sheet, !form.interlaced, form.name);
        expectFileAndPipeRunsAsWhole(dir, sheet, file, form.name, 0);
    }
}

// A PNG whose fault shows only as it is decoded: cut short in its image
// data (early, or in its last rows while the pass is under way), without
// IEND (known only after the last row), with an index beyond the palette
// far down, or with a damaged chunk after the image data that is only a
// warning, or a damaged tRNS there. The band path fails or warns in the
// whole-sheet path's words, before any cell line.
TEST(BandReading, PngFaultsFoundWhileDecodingGiveTheWholeSheetRun) {
    const PixelTable table = tallerSheet();
    PngOptions paletteOptions;
    paletteOptions.type = PngColourType::Palette;
    const std::vector<std::uint8_t> png = encodePng(table, paletteOptions);
    const std::vector<PngChunk> chunks = pngChunks(png);
    // The file with `chunk` (its CRC then damaged) just before IEND.
    const auto withLateChunk = [&](const PngChunk& chunk) {
        std::vector<PngChunk> late = chunks;
        late.insert(late.end() - 1, chunk);
        std::vector<std::uint8_t> file = assemblePng(late);
        const PngChunk placed = pngChunks(file)[late.size() - 2];
        file[placed.offset + 8 + placed.data.size()] ^= 0xFF;
        return file;
    };
    // Where the first IDAT chunk's data starts, and where the last one's ends.
    std::ptrdiff_t idat = 0;
    std::ptrdiff_t idatEnd = 0;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type != "IDAT") continue;
        if (idat == 0) idat = static_cast<std::ptrdiff_t>(chunk.offset) + 8;
        idatEnd = static_cast<std::ptrdiff_t>(chunk.offset + 8 + chunk.data.size());
    }
    // An ink of its own far down takes the last palette entry, which is
    // then cut from the palette.
    PixelTable inkFarDown = table;
    inkFarDown.pixels[static_cast<std::size_t>(100 * table.width + 6)] = 0x123456;
    std::vector<PngChunk> shortPalette = pngChunks(encodePng(inkFarDown, paletteOptions));
    for (PngChunk& chunk : shortPalette)
        if (chunk.type == "PLTE") chunk.data.resize(chunk.data.size() - 3);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int status;
    };
    const Case cases[] = {
        {"cut in its image data", std::vector<std::uint8_t>(png.begin(), png.begin() + idat + 40),
         1},
        {"cut in its last rows", std::vector<std::uint8_t>(png.begin(), png.begin() + idatEnd - 8),
         1},
        {"without its IEND chunk", std::vector<std::uint8_t>(png.begin(), png.end() - 12), 1},
        {"an index beyond the palette far down", assemblePng(shortPalette), 1},
        {"a damaged tEXt chunk after the image data",
         withLateChunk(PngChunk{0, "tEXt", {'N', 'o', 't', 'e', 0, 'h', 'i'}}), 0},
        {"a damaged tRNS chunk after the image data", withLateChunk(PngChunk{0, "tRNS", {255}}), 0},
    };
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.png");
    for (const Case& c : cases) {
        writeBinaryFile(sheet, c.file);
        const PackRun whole = runPackWhole(packing(sheet, dir.file("cells.bin"), true));
        // The fixture shows its fault: a failure, or a warning from libpng.
        EXPECT_NE(whole.errors.find(c.status != 0 ? "cannot load sheet" : "libpng"),
                  std::string::npos)
            << c.name << ": " << whole.errors;
        expectFileAndPipeRunsAsWhole(dir, sheet, c.file, c.name, c.status);
    }
}
#endif

}  // namespace
}  // namespace cellpack::testing
