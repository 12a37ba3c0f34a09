// SPDX-License-Identifier: MIT
// Whole runs of the built binary on sheets written by the tests.
#include <gtest/gtest.h>

#include "bmp_writer.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

class EndToEnd : public ::testing::Test {
protected:
    // Runs cellpack in the scratch folder with relative paths, so the
    // report's first two lines are exactly the names given.
    CommandResult pack(const std::vector<std::string>& args) {
        std::vector<std::string> full;
        for (const std::string& arg : args) full.push_back(arg);
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        CommandResult result = runProgram(CELLPACK_BINARY, full);
        std::filesystem::current_path(previous);
        return result;
    }

    void writeSheet(const std::string& name, const PixelTable& table, BmpOptions options = {}) {
        writeBinaryFile(dir.file(name), encodeBmp(table, options));
    }

    ScratchDir dir;
};

TEST_F(EndToEnd, WorkedExampleGivesExactReportAndFile) {
    writeSheet("sheet.bmp", sheetFromText(workedExampleText()));
    CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, workedExampleReport());
    EXPECT_EQ(result.err, workedExampleWarning());
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), workedExampleFile());
}

TEST_F(EndToEnd, EmptyCellBeforeFullCellGivesThirteenBytes) {
    // 16 x 5: column marks at x = 0, 9, 15 (key), row marks at y = 0, 4.
    // clang-format off
    writeSheet("sheet.bmp", sheetFromText({
                                "." "--------" "." "-----" ".",
                                "-" "........" "." "....." "3",
                                "-" "........" "." ".12.." "2",
                                "-" "........" "." "....." "1",
                                "." "--------" "-" "-----" "0",
                            }));
    // clang-format on
    CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")),
              (std::vector<std::uint8_t>{0x02, 0x02, 0x08, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01,
                                         0x02, 0x01, 0x60}));
    // The report keeps the empty cell's raw box fields and prints no preview row.
    EXPECT_NE(result.out.find("Cell #0:\nminx=8\nminy=3\nmaxx=-1\nmaxy=-1\nCell #1:\n"),
              std::string::npos)
        << result.out;
}

// The same sheet stored in every common BMP form gives the same report and
// the same file as its plain 24-bit bottom-up form.
TEST_F(EndToEnd, EveryStoredFormGivesTheSameReportAndFile) {
    // A two-colour sheet fits a 1-bit palette: its key names black for every
    // code, so drawn pixels and padding are all code 3.
    // clang-format off
    const std::vector<std::string> twoColours = {
        ".33333.333.",
        "3.3.3.3...3",
        "3..3..3.3.3",
        ".33333.333.",
        "3.3.3.3.3.3",
        "...........",
    };
    // clang-format on
    const std::vector<std::vector<std::string>> sheets = {workedExampleText(), twoColours};
    for (const std::vector<std::string>& text : sheets) {
        const PixelTable table = sheetFromText(text);
        writeSheet("sheet.bmp", table);
        const CommandResult reference = pack({"sheet.bmp", "cells.bin"});
        ASSERT_EQ(reference.exitStatus, 0);
        const std::vector<std::uint8_t> referenceFile = readBinaryFile(dir.file("cells.bin"));
        const bool twoColoured = &text == &sheets[1];
        for (int bits : {1, 4, 8, 24, 32}) {
            if (bits == 1 && !twoColoured) continue;
            for (bool topDown : {false, true}) {
                for (std::uint32_t headerSize : {40u, 108u, 124u}) {
                    SCOPED_TRACE(::testing::Message() << bits << " bits, header " << headerSize
                                                      << (topDown ? ", top-down" : ""));
                    writeSheet("sheet.bmp", table, {bits, topDown, headerSize});
                    std::filesystem::remove(dir.file("cells.bin"));
                    const CommandResult result = pack({"sheet.bmp", "cells.bin"});
                    EXPECT_EQ(result.exitStatus, 0) << result.err;
                    EXPECT_EQ(result.out, reference.out);
                    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), referenceFile);
                }
            }
        }
    }
}

TEST_F(EndToEnd, ThirdPathIsRefusedAndNothingIsWritten) {
    // The glob slip `cellpack *.bmp cells.bin` with two sheets in the folder:
    // the second sheet must survive and no output appear.
    writeSheet("a.bmp", sheetFromText(workedExampleText()));
    writeSheet("b.bmp", sheetFromText(workedExampleText()));
    const auto before = readBinaryFile(dir.file("b.bmp"));
    CommandResult result = pack({"a.bmp", "b.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readBinaryFile(dir.file("b.bmp")), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("cells.bin")));
}

#ifndef _WIN32
// OUT that names standard output's own pipe by another path gets the data
// alone, as "-" does; the report goes to standard error.
TEST_F(EndToEnd, OutputThroughDevStdoutCarriesOnlyTheData) {
    writeSheet("sheet.bmp", sheetFromText(workedExampleText()));
    CommandResult result = pack({"sheet.bmp", "/dev/stdout"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const auto& bytes = workedExampleFile();
    EXPECT_EQ(result.out, std::string(bytes.begin(), bytes.end()));
    std::string report = workedExampleReport();
    report.replace(report.find("cells.bin"), 9, "/dev/stdout");
    EXPECT_EQ(result.err, report + workedExampleWarning());
}
#endif

TEST_F(EndToEnd, PathWithSpacesIsEchoedAsOneLine) {
    writeSheet("my sheet.bmp", sheetFromText(workedExampleText()));
    CommandResult result = pack({"my sheet.bmp", "my cells.bin"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out.substr(0, 26), "my sheet.bmp\nmy cells.bin\n");
    EXPECT_EQ(readBinaryFile(dir.file("my cells.bin")), workedExampleFile());
}

TEST_F(EndToEnd, SheetWithoutRowMarksHasNoRowsAndWarns) {
    // Column 0 holds no magenta pixel at all.
    // clang-format off
    writeSheet("sheet.bmp", sheetFromText({
                                "-" "---" "." "--" ".",
                                "-" "3.." "." ".." "3",
                                "-" "..." "." ".." "2",
                                "-" "---" "-" "--" "1",
                                "-" "---" "-" "--" "0",
                            }));
    // clang-format on
    CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out,
              "sheet.bmp\ncells.bin\nCreating Main Bitmap\ncounting columns\n1 columns\n"
              "counting rows\n0 rows\n0 cells\n0 is the max height\n2 is the max width\n");
    EXPECT_EQ(result.err,
              "cellpack: warning: column 0 of 'sheet.bmp' holds no pixel of the separator "
              "colour, so the sheet has no cell rows\n");
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x02, 0x00}));
}

TEST_F(EndToEnd, SheetTooLargeForTheFormatIsRefusedAndOutputKept) {
    // 257 cell columns of width 1 (marks on every other pixel) and one
    // cell row 256 pixels high.
    PixelTable table;
    table.width = 2 * 257 + 1;
    table.height = 258;
    table.pixels.assign(static_cast<std::size_t>(table.width * table.height), kBlue);
    for (std::int32_t x = 0; x < table.width; x += 2)
        table.pixels[static_cast<std::size_t>(x)] = kMagenta;
    table.pixels[static_cast<std::size_t>(257 * table.width)] = kMagenta;
    writeSheet("big.bmp", table);
    writeBinaryFile(dir.file("cells.bin"), {1, 2, 3});

    CommandResult result = pack({"big.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.out.find("1 is the max width\n"), std::string::npos);
    EXPECT_EQ(result.out.find("Cell #"), std::string::npos);
    // Its key is blue from top to bottom below the separator, which is
    // worth a warning of its own before the refusal.
    EXPECT_EQ(result.err,
              "cellpack: warning: in the key of 'big.bmp', code 3, code 2, code 1 and code 0 are "
              "all #0000FF, so code 2, code 1 and code 0 are never used\n"
              "cellpack: cannot pack 'big.bmp': 257 cells, but a packed cell file holds at most "
              "255 cells; cells up to 1 x 256 pixels inside, but a packed cell file holds cells of "
              "at most 255 x 255\n");
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(EndToEnd, UnloadableSheetStopsAfterLineThree) {
    writeBinaryFile(dir.file("text.bmp"), {'h', 'e', 'l', 'l', 'o', '\n'});
    CommandResult result = pack({"text.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "text.bmp\ncells.bin\nCreating Main Bitmap\n");
    EXPECT_EQ(result.err.rfind("cellpack: cannot load sheet 'text.bmp': ", 0), 0u) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("cells.bin")));
}

// The report is written in blocks off a terminal, the messages at once;
// with both streams in one file (>FILE 2>&1) each message still comes
// after the report lines made before it and before those made after it.
TEST_F(EndToEnd, ReportAndMessagesInOneFileKeepTheirOrder) {
    const std::string report = workedExampleReport();
    std::size_t lineThreeEnd = 0;
    for (int k = 0; k < 3; ++k) lineThreeEnd = report.find('\n', lineThreeEnd) + 1;
    const std::string opening = report.substr(0, lineThreeEnd);
    const std::string cellLines = report.substr(lineThreeEnd);

    // The worked example as a 32-bit BMP with alpha, one pixel of it
    // transparent: the decoder's warning comes right after line 3.
    BmpOptions withAlpha;
    withAlpha.bitsPerPixel = 32;
    withAlpha.headerSize = 108;
    withAlpha.compression = BmpCompression::AlphaBitFields;
    withAlpha.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    std::vector<std::uint8_t> alphaSheet = encodeBmp(sheetFromText(workedExampleText()), withAlpha);
    alphaSheet[pixelDataOffset(alphaSheet) + 3] = 0;  // the first stored pixel's alpha
    const std::string alphaWarning =
        "cellpack: warning: 'sheet.bmp' is a BMP whose alpha channel holds both transparent and "
        "opaque pixels; BMP alpha is ignored, so transparent pixels count as the colour stored "
        "under them (save the sheet as PNG to use transparency)\n";

    struct Case {
        const char* name;
        std::vector<std::uint8_t> sheet;
        bool outIsFolder;
        int exitStatus;
        std::string expected;
    };
    const Case cases[] = {
        {"warnings before and after the cell lines", alphaSheet, false, 0,
         opening + alphaWarning + cellLines + workedExampleWarning()},
        {"a sheet that does not load",
         {'h', 'e', 'l', 'l', 'o', '\n'},
         false,
         1,
         opening + "cellpack: cannot load sheet 'sheet.bmp': "},
        {"an output that cannot be written, after the whole report",
         encodeBmp(sheetFromText(workedExampleText())), true, 1,
         report + workedExampleWarning() +
             "cellpack: cannot write 'cells.bin': " + systemText(SystemFailure::IsFolder) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir folder;
        writeBinaryFile(folder.file("sheet.bmp"), c.sheet);
        if (c.outIsFolder) std::filesystem::create_directory(folder.file("cells.bin"));
        RunOptions merged;
        merged.stdoutSetup = StdoutSetup::MergedWithErrors;
        merged.workingDir = folder.path().string();
        const CommandResult result =
            runProgramWith(CELLPACK_BINARY, {"sheet.bmp", "cells.bin"}, merged);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        // A failure to load ends with the decoder's own words.
        EXPECT_EQ(result.out.substr(0, c.expected.size()), c.expected);
        if (c.exitStatus == 0 || c.outIsFolder) {
            EXPECT_EQ(result.out, c.expected);
        }
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(EndToEnd, MissingArgumentsGiveUsage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"sheet.bmp"}}) {
        CommandResult result = pack(args);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage: cellpack"), std::string::npos);
    }
}

}  // namespace
}  // namespace cellpack::testing
