// SPDX-License-Identifier: MIT
// Reading a sheet a band at a time against reading it whole: every form of
// uncompressed BMP in both row orders, from a file and through a pipe, with
// and without the report, gives the run that the whole-sheet path gives,
// byte for byte; and a file that changes size while its bands are read
// fails cleanly or reads as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "same_as_whole_sheet.h"
#include "bmp_forms.h"
#include "bmp_writer.h"
#include "decode/load_sheet.h"
#include "encode/packed/pack_bands.h"
#include "fifo_feed.h"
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

TEST(BandReading, EveryFormAndRowOrderFromAFileAndAPipeGivesTheWholeSheetRun) {
    const ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    const std::string out = dir.file("cells.bin");
    for (const BmpForm& form : formsInBothRowOrders()) {
        const std::vector<std::uint8_t> file = encodeBmp(bandedSheet(), form.options);
        writeBinaryFile(sheet, file);
        // Every uncompressed form is read in bands, and this sheet is one
        // the band pass packs itself; RLE data is decoded whole.
        const std::unique_ptr<OpenedSheet> opened = openSheet(StreamPath::input(sheet), true);
        ASSERT_EQ(opened->rows() != nullptr, !isRle(form.options)) << form.name;
        if (opened->rows() != nullptr) {
            SheetProgress quiet;
            const Result<std::optional<PackedSheet>> banded =
                packSheetInBands(*opened->rows(), quiet);
            ASSERT_TRUE(banded) << form.name << ": " << banded.error();
            EXPECT_TRUE(banded->has_value()) << form.name;
        }
        for (const bool quiet : {true, false}) {
            const std::string label = form.name + (quiet ? " -q" : " with the report");
            expectSameAsWholeSheet(packing(sheet, out, quiet), label + " from a file");
#ifndef _WIN32
            const PackRun whole = runPackWhole(packing(sheet, out, quiet));
            EXPECT_EQ(whole.status, 0) << label;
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
    std::vector<DecoderWarning> warnings() const override { return rows_.warnings(); }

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
            const std::string label = std::string(c.name) + (topDown ? " top-down" : "");
            writeBinaryFile(sheet, file);
            const std::unique_ptr<OpenedSheet> opened = openSheet(StreamPath::input(sheet), true);
            ASSERT_NE(opened->rows(), nullptr);
            ChangedMidway rows(*opened->rows(),
                               [&] { std::filesystem::resize_file(sheet, c.size(file)); });
            const Result<std::optional<PackedSheet>> got = packSheetInBands(rows, quiet);
            if (c.fails) {
                ASSERT_FALSE(got) << label;
                EXPECT_EQ(got.error(), "the file became shorter while being read") << label;
                continue;
            }
            ASSERT_TRUE(got && got->has_value()) << label;
            const std::span<const std::uint8_t> bytes = (*got)->bytes();
            const std::span<const std::uint8_t> want = (*expected)->bytes();
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), want.begin(), want.end())) << label;
        }
    }
}

}  // namespace
}  // namespace cellpack::testing
