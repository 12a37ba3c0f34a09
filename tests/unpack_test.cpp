// SPDX-License-Identifier: MIT
// cellunpack: the cell blocks it prints, the sheet it rebuilds, and the
// round trip cellunpack P S, cellpack S Q giving Q == P.
#include "cli/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>

#include "bmp_writer.h"
#include "cli/run.h"
#include "decode/bmp/bmp_decoder.h"
#include "decode/load_sheet.h"
#include "manual_lines.h"
#include "run_binary.h"
#include "sheet/layout.h"
#include "sheet_text.h"
#include "unpack/rebuilt_drawing.h"
#include "unpack/rebuilt_model.h"

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// cellpack's blocks for the worked example once its sheet has been rebuilt:
// the holes and the pixel outside the key (X) come back as code 0.
const char* const kWorkedExampleBlocks =
    "Cell #0:\nminx=1\nminy=1\nmaxx=5\nmaxy=3\n"
    "32103000\n20012000\n10001000\n"
    "Cell #1:\nminx=3\nminy=0\nmaxx=3\nmaxy=1\n"
    "3000\n3000\n"
    "Cell #2:\nminx=2\nminy=2\nmaxx=5\nmaxy=2\n"
    "0123\n"
    "Cell #3:\nminx=0\nminy=0\nmaxx=5\nmaxy=4\n"
    "33333300\n30000300\n30000300\n30000300\n33333300\n";

struct Outcome {
    int status = -1;
    std::string report;
    std::string errors;
};

std::string fromFirstCell(const std::string& report) {
    const std::size_t at = report.find("Cell #");
    return at == std::string::npos ? std::string() : report.substr(at);
}

class Unpack : public ::testing::Test {
protected:
    // cellunpack in process on `packed`, writing the sheet to sheetPath().
    Outcome unpack(const Bytes& packed, const char* columns = nullptr) {
        writeBinaryFile(packedPath(), packed);
        return unpackFile(packedPath(), columns);
    }
    Outcome unpackFile(const std::string& path, const char* columns = nullptr) {
        Outcome outcome;
        Console report = Console::toString(&outcome.report);
        Console errors = Console::toString(&outcome.errors);
        outcome.status = runCellunpack(path.c_str(), sheetPath().c_str(), columns, report, errors);
        return outcome;
    }
    // cellpack in process on the rebuilt sheet; the packed file it wrote
    // goes to `repacked`.
    Outcome pack(Bytes& repacked) {
        Outcome outcome;
        Console report = Console::toString(&outcome.report);
        Console errors = Console::toString(&outcome.errors);
        const std::string out = dir.file("repacked.bin");
        outcome.status = runCellpack(packPaths(sheetPath(), out), report, errors);
        repacked = readBinaryFile(out);
        return outcome;
    }
    // cellpack's grid of the rebuilt sheet.
    SheetGrid sheetGrid() {
        Result<DecodedSheet> loaded = loadBmpFile(sheetPath().c_str());
        EXPECT_TRUE(loaded.ok()) << loaded.error();
        SheetProgress quiet;
        return buildSheetGrid(loaded->bitmap, readKeyColours(loaded->bitmap).separator, quiet);
    }

    // The round trip on one file; returns false (with test failures) when
    // it does not hold.
    bool roundTrip(const Bytes& packed, const char* columns = nullptr) {
        const Outcome unpacked = unpack(packed, columns);
        EXPECT_EQ(unpacked.status, 0) << unpacked.errors;
        EXPECT_EQ(unpacked.errors, "");
        Bytes repacked;
        const Outcome packedAgain = pack(repacked);
        EXPECT_EQ(packedAgain.status, 0) << packedAgain.errors;
        // A sheet without cells lacks either its column or its row marks,
        // which cellpack rightly warns about; a file of only empty cells 0
        // pixels wide or high rebuilds to marks side by side, which it may
        // warn about too; any other sheet packs silently.
        const bool zeroSized = packed[2] == 0 || packed[3] == 0;
        const bool warned =
            packed[1] == 0
                ? packedAgain.errors.rfind("cellpack: warning: ", 0) == 0 &&
                      packedAgain.errors.find("so the sheet has no cell") != std::string::npos &&
                      packedAgain.errors.find('\n') + 1 == packedAgain.errors.size()
            : zeroSized ? true
                        : packedAgain.errors.empty();
        EXPECT_TRUE(warned) << packedAgain.errors;
        EXPECT_EQ(repacked, packed);
        EXPECT_EQ(fromFirstCell(packedAgain.report), unpacked.report);
        return unpacked.status == 0 && unpacked.errors.empty() && packedAgain.status == 0 &&
               warned && repacked == packed && fromFirstCell(packedAgain.report) == unpacked.report;
    }

    std::string packedPath() const { return dir.file("cells.bin"); }
    std::string sheetPath() const { return dir.file(sheetName); }

    std::string sheetName = "sheet.bmp";

    ScratchDir dir;
};

// A valid packed file with random boxes and codes, padding positions 0.
// Most files are small so a few hundred run quickly; some reach the limits.
Bytes randomPackedFile(std::mt19937& random) {
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int sizeClass = uniform(0, 19);
    const int cells = sizeClass == 0 ? 0 : sizeClass < 17 ? uniform(1, 30) : uniform(31, 255);
    const int sideLimit = sizeClass < 12 ? 12 : sizeClass < 19 ? 40 : 255;
    int maxWidth = uniform(0, sideLimit);
    int maxHeight = uniform(0, sizeClass >= 17 ? 16 : sideLimit);
    // A file without cells keeps only one of its maxima (the other case
    // has a test of its own).
    if (cells == 0 && uniform(0, 1) == 0) maxWidth = 0;
    if (cells == 0 && maxWidth > 0) maxHeight = 0;

    Bytes file = {2, static_cast<std::uint8_t>(cells), static_cast<std::uint8_t>(maxWidth),
                  static_cast<std::uint8_t>(maxHeight)};
    const int emptyChance = uniform(0, 4);
    for (int n = 0; n < cells; ++n) {
        if (maxWidth == 0 || maxHeight == 0 || uniform(0, 9) < emptyChance) {
            file.insert(file.end(), {0, 0, 0, 0});
            continue;
        }
        const int minx = uniform(0, maxWidth - 1);
        const int miny = uniform(0, maxHeight - 1);
        const bool whole = uniform(0, 5) == 0;
        const int width = whole ? maxWidth - minx : uniform(1, maxWidth - minx);
        const int height = whole ? maxHeight - miny : uniform(1, maxHeight - miny);
        file.insert(file.end(),
                    {static_cast<std::uint8_t>(minx), static_cast<std::uint8_t>(miny),
                     static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height)});
        const int rowBytes = (width + 3) / 4;
        for (int y = 0; y < height; ++y) {
            for (int b = 0; b < rowBytes; ++b) {
                unsigned byte = 0;
                for (int k = 0; k < 4; ++k)
                    if (4 * b + k < width)
                        byte |= static_cast<unsigned>(uniform(0, 3)) << (6 - 2 * k);
                file.push_back(static_cast<std::uint8_t>(byte));
            }
        }
    }
    return file;
}

// The sheet names that cellunpack writes a format for: a BMP, and a PNG
// (known by its extension in any case) when this build has PNG.
std::vector<std::string> sheetNames() {
    std::vector<std::string> names = {"sheet.bmp"};
    if (pngBuiltIn()) names.push_back("sheet.Png");
    return names;
}

TEST_F(Unpack, RandomPackedFilesSurviveTheRoundTripByteForByte) {
    for (const std::string& name : sheetNames()) {
        sheetName = name;
        SCOPED_TRACE(name);
        std::mt19937 random(20261222);
        constexpr int kFiles = 300;
        int held = 0;
        int withColumns = 0;
        long totalCells = 0;
        long totalBytes = 0;
        for (int f = 0; f < kFiles; ++f) {
            const Bytes packed = randomPackedFile(random);
            const int cells = packed[1];
            // Every third file with cells names its own divisor as COLUMNS.
            std::string columns;
            if (cells > 0 && f % 3 == 0) {
                std::vector<int> divisors;
                for (int d = 1; d <= cells; ++d)
                    if (cells % d == 0) divisors.push_back(d);
                columns = std::to_string(divisors[random() % divisors.size()]);
                ++withColumns;
            }
            SCOPED_TRACE("file " + std::to_string(f) + ": " + std::to_string(cells) + " cells, " +
                         std::to_string(packed[2]) + " x " + std::to_string(packed[3]) +
                         (columns.empty() ? "" : ", COLUMNS " + columns));
            if (roundTrip(packed, columns.empty() ? nullptr : columns.c_str())) ++held;
            totalCells += cells;
            totalBytes += static_cast<long>(packed.size());
        }
        EXPECT_EQ(held, kFiles);
        std::cout << "round trip held for " << held << " of " << kFiles << " random packed files ("
                  << totalCells << " cells, " << totalBytes << " bytes; " << withColumns
                  << " with COLUMNS) through " << name << "\n";
    }
}

TEST_F(Unpack, RebuildsTheWorkedExampleAndPrintsCellpacksBlocks) {
    const Outcome unpacked = unpack(workedExampleFile());
    ASSERT_EQ(unpacked.status, 0);
    EXPECT_EQ(unpacked.report, kWorkedExampleBlocks);
    EXPECT_EQ(unpacked.errors, "");

    Result<DecodedSheet> sheet = loadBmpFile(sheetPath().c_str());
    ASSERT_TRUE(sheet.ok());
    // 2 x 2 cells of 6 x 5 with their marks: 15 x 13, the key column x = 14,
    // the same grid as the sheet the file was packed from.
    EXPECT_EQ(sheet->bitmap.width, 15);
    EXPECT_EQ(sheet->bitmap.height, 13);
    const Bytes bmp = readBinaryFile(sheetPath());
    EXPECT_EQ(bmp[28], 24) << "bits per pixel";
    const KeyColours key = readKeyColours(sheet->bitmap);
    EXPECT_EQ(key.separator, 0x00FF00FFu);
    EXPECT_EQ(key.code3, 0x00000000u);
    EXPECT_EQ(key.code2, 0x00808080u);
    EXPECT_EQ(key.code1, 0x00C0C0C0u);
    EXPECT_EQ(key.code0, 0x00FFFFFFu);
    // Cell 1's box is one column at local x = 3, rows 0 and 1, code 3; the
    // rest of its interior is the separator colour.
    for (std::int32_t y = 1; y <= 5; ++y) {
        for (std::int32_t x = 8; x <= 13; ++x) {
            const bool drawn = x == 8 + 3 && y <= 2;
            EXPECT_EQ(pixelAt(sheet->bitmap, x, y), drawn ? 0x00000000u : 0x00FF00FFu)
                << x << ", " << y;
        }
    }
    EXPECT_TRUE(roundTrip(workedExampleFile()));
}

TEST_F(Unpack, PrintsAnEmptyRecordAsAnEmptyCellOfTheFullInterior) {
    const Bytes packed = {0x02, 0x02, 0x0A, 0x0C, 0x00, 0x00, 0x00,
                          0x00, 0x09, 0x0B, 0x01, 0x01, 0x80};
    const Outcome unpacked = unpack(packed);
    ASSERT_EQ(unpacked.status, 0);
    EXPECT_EQ(unpacked.report,
              "Cell #0:\nminx=10\nminy=12\nmaxx=-1\nmaxy=-1\n"
              "Cell #1:\nminx=9\nminy=11\nmaxx=9\nmaxy=11\n2000\n");
    EXPECT_TRUE(roundTrip(packed));
}

TEST(DefaultColumns, IsTheSmallestDivisorAtLeastTheSquareRoot) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 1}, {1, 1},  {2, 2},   {3, 3},  {4, 2},  {6, 3},     {8, 4},
        {9, 3}, {12, 4}, {13, 13}, {16, 4}, {24, 6}, {251, 251}, {255, 17}};
    for (auto [count, columns] : cases) EXPECT_EQ(defaultColumns(count), columns) << count;
}

TEST_F(Unpack, LaysTheGridOutInTheColumnsAsked) {
    Bytes packed = {0x02, 0x0C, 0x03, 0x02};
    for (int n = 0; n < 12; ++n) packed.insert(packed.end(), {0x00, 0x00, 0x00, 0x00});
    for (auto [columns, expected] : {std::pair{"1", 1}, {"6", 6}, {"12", 12}}) {
        SCOPED_TRACE(columns);
        EXPECT_TRUE(roundTrip(packed, columns));
        const SheetGrid grid = sheetGrid();
        EXPECT_EQ(grid.columns, expected);
        EXPECT_EQ(grid.rows, 12 / expected);
    }
    EXPECT_TRUE(roundTrip(packed));
    EXPECT_EQ(sheetGrid().columns, 4);
}

TEST_F(Unpack, RefusesColumnsThatAreNoNumberOrDoNotDivideTheCount) {
    struct Case {
        const char* columns;
        const char* message;
    };
    const Case cases[] = {
        {"0", "cellunpack: COLUMNS must be a whole number of 1 or more, not '0'\n"},
        {"-2", "cellunpack: COLUMNS must be a whole number of 1 or more, not '-2'\n"},
        {"2x", "cellunpack: COLUMNS must be a whole number of 1 or more, not '2x'\n"},
        {"", "cellunpack: COLUMNS must be a whole number of 1 or more, not ''\n"},
        {"99999999999",
         "cellunpack: COLUMNS must be a whole number of 1 or more, not '99999999999'\n"},
        {"3", nullptr},
        {"8", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        std::filesystem::remove(sheetPath());
        const Outcome outcome = unpack(workedExampleFile(), c.columns);
        EXPECT_EQ(outcome.status, kExitUsage);
        EXPECT_EQ(outcome.report, "");
        const std::string expected =
            c.message != nullptr ? c.message
                                 : std::string("cellunpack: COLUMNS ") + c.columns +
                                       " does not divide the 4 cells of '" + packedPath() + "'\n";
        EXPECT_EQ(outcome.errors,
                  expected + kUnpackUsage + "\nTry 'cellunpack --help' for more information.\n");
        EXPECT_FALSE(std::filesystem::exists(sheetPath()));
    }
}

TEST_F(Unpack, RefusesAMalformedFileInOneLineAndWritesNoSheet) {
    const Bytes cut(workedExampleFile().begin(), workedExampleFile().begin() + 30);
    const Outcome outcome = unpack(cut);
    EXPECT_EQ(outcome.status, kExitFailure);
    EXPECT_EQ(outcome.report, "");
    EXPECT_EQ(outcome.errors, "cellunpack: '" + packedPath() +
                                  "' is not a packed cell file: record 3 runs past the end of the "
                                  "file: its 5 packed rows of 2 bytes need 10 bytes, 1 left\n");
    EXPECT_FALSE(std::filesystem::exists(sheetPath()));
}

TEST_F(Unpack, RefusesAFileLongerThanAnyPackedFileWithoutHoldingItAll) {
    Bytes huge(CELLFILE_MAX_SIZE + 100, 0);
    huge[0] = 2;
    const Outcome outcome = unpack(huge);
    EXPECT_EQ(outcome.status, kExitFailure);
    EXPECT_EQ(outcome.errors, "cellunpack: '" + packedPath() +
                                  "' is not a packed cell file: it is longer than 4162624 bytes, "
                                  "the most a packed cell file can hold\n");
}

TEST_F(Unpack, ReportsAFileItCannotReadOrASheetItCannotWrite) {
    Outcome missing = unpackFile(dir.file("absent.bin"));
    EXPECT_EQ(missing.status, kExitFailure);
    EXPECT_EQ(missing.errors, "cellunpack: cannot read '" + dir.file("absent.bin") +
                                  "': " + systemText(SystemFailure::FileNotFound) + "\n");
    EXPECT_EQ(lineNotInManual("cellunpack", missing.errors), "");

    writeBinaryFile(packedPath(), workedExampleFile());
    std::string report;
    std::string errors;
    Console reportConsole = Console::toString(&report);
    Console errorConsole = Console::toString(&errors);
    const std::string badSheet = dir.file("no-such-folder/sheet.bmp");
    EXPECT_EQ(
        runCellunpack(packedPath().c_str(), badSheet.c_str(), nullptr, reportConsole, errorConsole),
        kExitFailure);
    EXPECT_EQ(errors, "cellunpack: cannot write '" + badSheet +
                          "': " + systemText(SystemFailure::PathNotFound) + "\n");
}

TEST_F(Unpack, RebuildsFilesWithoutCellsFromTheirOneNonZeroMaximum) {
    const Bytes cases[] = {{0x02, 0x00, 0x00, 0x00}, {0x02, 0x00, 0x05, 0x00},
                           {0x02, 0x00, 0x00, 0x01}, {0x02, 0x00, 0x00, 0x03},
                           {0x02, 0x00, 0xFF, 0x00}, {0x02, 0x00, 0x00, 0xFF}};
    for (const Bytes& packed : cases) {
        SCOPED_TRACE(std::to_string(packed[2]) + " x " + std::to_string(packed[3]));
        EXPECT_TRUE(roundTrip(packed));
        // A sheet without cells has no column marks (a cell row and no cell
        // column) or a single row mark (a cell column and no cell row), and
        // cellpack says which.
        Bytes repacked;
        const bool noColumns = packed[2] == 0 && packed[3] > 0;
        EXPECT_NE(pack(repacked).errors.find(noColumns ? "so the sheet has no cell columns"
                                                       : "so the sheet has no cell rows"),
                  std::string::npos);
    }
}

TEST_F(Unpack, KeepsMaxWidthAndWarnsWhenAFileWithoutCellsHasBothMaxima) {
    const Bytes packed = {0x02, 0x00, 0x03, 0x04};
    const Outcome unpacked = unpack(packed);
    EXPECT_EQ(unpacked.status, 0);
    EXPECT_EQ(unpacked.report, "");
    EXPECT_EQ(unpacked.errors,
              "cellunpack: warning: '" + packedPath() +
                  "' has no cells but maxWidth 3 and maxHeight 4; a sheet without cells has no "
                  "cell column or no cell row, so the rebuilt sheet keeps maxWidth and packs "
                  "with maxHeight 0\n");
    EXPECT_EQ(lineNotInManual("cellunpack", unpacked.errors), "");
    Bytes repacked;
    pack(repacked);
    EXPECT_EQ(repacked, (Bytes{0x02, 0x00, 0x03, 0x00}));
}

TEST_F(Unpack, WarnsThatNonZeroPaddingCodesComeBackAsZero) {
    // Record 1 is 3 wide, its padding position holding code 3 in row 0 and
    // code 1 in row 1; record 2 is 2 wide with padding codes in its one row.
    const Bytes packed = {0x02, 0x03, 0x04, 0x02, 0x00, 0x00, 0x04, 0x01, 0x1B, 0x01,
                          0x00, 0x03, 0x02, 0xE7, 0x01, 0x00, 0x00, 0x02, 0x01, 0xF5};
    const Outcome unpacked = unpack(packed);
    EXPECT_EQ(unpacked.status, 0);
    // The preview shows the codes the file holds.
    EXPECT_NE(unpacked.report.find("3213\n0001\n"), std::string::npos) << unpacked.report;
    EXPECT_EQ(unpacked.errors, "cellunpack: warning: 2 records of '" + packedPath() +
                                   "' (the first is record 1) hold codes other than 0 in padding "
                                   "positions; the rebuilt sheet will pack with code 0 in the "
                                   "padding\n");
    EXPECT_EQ(lineNotInManual("cellunpack", unpacked.errors), "");
    Bytes repacked;
    const Outcome packedAgain = pack(repacked);
    const Bytes zeroPadding = {0x02, 0x03, 0x04, 0x02, 0x00, 0x00, 0x04, 0x01, 0x1B, 0x01,
                               0x00, 0x03, 0x02, 0xE4, 0x00, 0x00, 0x00, 0x02, 0x01, 0xF0};
    EXPECT_EQ(repacked, zeroPadding);
    EXPECT_NE(packedAgain.report.find("3210\n0000\n"), std::string::npos);
}

TEST_F(Unpack, KeepsTheWidestAndTallestSheetsWithinWhatCellpackReads) {
    // 255 cells of 255 x 3 side by side: 255 * 256 + 1 = 65281 pixels wide.
    Bytes wide = {0x02, 0xFF, 0xFF, 0x03};
    for (int n = 0; n < 255; ++n)
        wide.insert(wide.end(), {static_cast<std::uint8_t>(n % 255), 0x02, 0x01, 0x01, 0x40});
    EXPECT_TRUE(roundTrip(wide, "255"));
    EXPECT_EQ(loadBmpFile(sheetPath().c_str())->bitmap.width, 65281);

    // The same cells one above the other, 3 x 255 each.
    Bytes tall = {0x02, 0xFF, 0x03, 0xFF};
    for (int n = 0; n < 255; ++n)
        tall.insert(tall.end(), {0x02, static_cast<std::uint8_t>(n), 0x01, 0x01, 0x80});
    EXPECT_TRUE(roundTrip(tall, "1"));
    EXPECT_EQ(loadBmpFile(sheetPath().c_str())->bitmap.height, 65281);
}

// The built binaries, end to end.
class UnpackBinary : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(UnpackBinary, GivesUsageAndStatus2ForAWrongArgumentCount) {
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    for (const Case& c :
         {Case{{}, "missing PACKED"}, Case{{"--blank", "1", "2"}, "--blank is missing HEIGHT"},
          Case{{"a", "b", "3", "d"}, "unexpected argument 'd' after PACKED, SHEET and COLUMNS"}}) {
        const CommandResult result = runProgram(CELLUNPACK_BINARY, c.args);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "cellunpack: " + c.problem + "\n" + kUnpackUsage +
                                  "\nTry 'cellunpack --help' for more information.\n");
    }
}

TEST_F(UnpackBinary, RefusesAMalformedFileWithOneLineAndStatus1) {
    const std::string packed = dir.file("cells.bin");
    writeBinaryFile(packed, {0x02, 0x01, 0x04, 0x04, 0x00, 0x00, 0x03, 0x00});
    const CommandResult result = runProgram(CELLUNPACK_BINARY, {packed, dir.file("sheet.bmp")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cellunpack: '" + packed +
                              "' is not a packed cell file: record 0 has height 0 but width 3 "
                              "(an empty record is 00 00 00 00)\n");
}

TEST_F(UnpackBinary, SheetPastTheFileSizeLimitFailsAndLeavesNothingBehind) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file size limit";
#endif
    // One 255 x 255 cell: a sheet of about 200 KB against a 4 KB limit, so
    // the write fails after the temporary file has been created and partly
    // filled. The limit's signal must not end the run.
    Bytes packed = {0x02, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF};
    packed.resize(packed.size() + 64 * 255, 0xE4);
    const std::string p = dir.file("p.bin");
    writeBinaryFile(p, packed);
    RunOptions options;
    options.fileSizeLimit = 4096;
    options.stdoutSetup = StdoutSetup::Closed;  // the report would hit the limit too
    const std::string sheet = dir.file("s.bmp");
    const CommandResult result = runProgramWith(CELLUNPACK_BINARY, {p, sheet}, options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "cellunpack: cannot write '" + sheet + "': File too large\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"p.bin"});
}

TEST_F(UnpackBinary, RoundTripsThroughBothBinaries) {
    std::mt19937 random(7);
    for (int f = 0; f < 10; ++f) {
        const Bytes packed = f < 2 ? workedExampleFile() : randomPackedFile(random);
        const std::string p = dir.file("p.bin");
        // Every other sheet a PNG, when this build has PNG.
        const std::string s = dir.file(f % 2 == 1 && pngBuiltIn() ? "s.PNG" : "s.bmp");
        const std::string q = dir.file("q.bin");
        writeBinaryFile(p, packed);
        const CommandResult unpacked = runProgram(CELLUNPACK_BINARY, {p, s});
        ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;
        EXPECT_EQ(unpacked.err, "");
        const CommandResult packedAgain = runProgram(CELLPACK_BINARY, {s, q});
        ASSERT_EQ(packedAgain.exitStatus, 0) << packedAgain.err;
        EXPECT_EQ(readBinaryFile(q), packed);
        EXPECT_EQ(fromFirstCell(packedAgain.out), unpacked.out);
        std::filesystem::remove(s);
    }
}

// A PNG sheet is an 8-bit palette image of the five default colours and
// the guide colour of its grid lines.
TEST_F(UnpackBinary, WritesAPaletteOfTheFiveDefaultColoursToAPngName) {
    if (!pngBuiltIn()) GTEST_SKIP() << "built without PNG";
    const std::string p = dir.file("p.bin");
    const std::string s = dir.file("s.png");
    writeBinaryFile(p, workedExampleFile());
    ASSERT_EQ(runProgram(CELLUNPACK_BINARY, {p, s}).exitStatus, 0);
    const Bytes png = readBinaryFile(s);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 3);  // palette
    const Result<DecodedSheet> sheet = loadSheet(StreamPath::input(s));
    ASSERT_TRUE(sheet.ok()) << sheet.error();
    const std::set<Colour> colours(sheet->bitmap.pixels.begin(), sheet->bitmap.pixels.end());
    EXPECT_EQ(colours, (std::set<Colour>{kMagenta, kBlack, kGrey, kLightGrey, kWhite,
                                         guideColour(KeyColours{})}));
}

// The rebuilt sheet shows its grid lines in the guide colour: the columns
// and rows of the marks, the key column below the key included; the key,
// row 0, column 0 and the cells are as before.
TEST_F(UnpackBinary, DrawsTheGridLinesInTheGuideColour) {
    const std::string p = dir.file("p.bin");
    const std::string s = dir.file("s.bmp");
    writeBinaryFile(p, workedExampleFile());
    ASSERT_EQ(runProgram(CELLUNPACK_BINARY, {p, s, "2"}).exitStatus, 0);
    const Result<DecodedSheet> sheet = loadSheet(StreamPath::input(s));
    ASSERT_TRUE(sheet.ok()) << sheet.error();
    const Colour guide = guideColour(KeyColours{});
    struct Pixel {
        std::int32_t x, y;
        Colour colour;
    };
    for (const Pixel& pixel :
         {Pixel{7, 1, guide}, Pixel{7, 12, guide}, Pixel{1, 6, guide}, Pixel{13, 6, guide},
          Pixel{14, 5, guide}, Pixel{14, 12, guide}, Pixel{14, 4, kWhite}, Pixel{7, 0, kMagenta},
          Pixel{0, 6, kMagenta}, Pixel{0, 3, kWhite}, Pixel{1, 1, kMagenta}, Pixel{2, 2, kBlack}}) {
        EXPECT_EQ(pixelAt(sheet->bitmap, pixel.x, pixel.y), pixel.colour)
            << "(" << pixel.x << ", " << pixel.y << ")";
    }
}

// --colours draws the sheet in the artist's key, and it packs back to the
// same file; colours it cannot hold are usage errors.
TEST_F(UnpackBinary, DrawsTheKeyColoursAskedForAndPacksBack) {
    const std::string p = dir.file("p.bin");
    writeBinaryFile(p, workedExampleFile());
    struct Case {
        const char* sheet;
        const char* colours;
        std::vector<Colour> key;  // empty: a usage error
    };
    const Case cases[] = {
        {"s.bmp",
         "#102030,#FF0000,#00ff00,#0000FF,#FFFFFF",
         {0x00302010, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF}},
        {"s.png",
         "#FF00FF,#000000,#808080,#C0C0C0,#00000000",
         {0x00FF00FF, 0x00000000, 0x00808080, 0x00C0C0C0, kTransparent}},
        {"s.png",
         "#FF00FFFF,#00000080,#808080,#C0C0C0,#FFFFFF",
         {0x00FF00FF, 0x7F000000, 0x00808080, 0x00C0C0C0, 0x00FFFFFF}},
        {"s.bmp", "#FF00FF,#000000,#808080,#C0C0C0,#00000000", {}},
        {"s.png", "#FF00FF,#000000,#808080,#808080,#FFFFFF", {}},
        {"s.png", "#00000000,#000000,#808080,#C0C0C0,#FFFFFF00", {}},
        {"s.png", "#FF00FF,#000000,#808080,#C0C0C0", {}},
        {"s.png", "#FF00FF,#000000,#808080,#C0C0C0,#FFFFFF,#000001", {}},
        {"s.png", "#FF00FF,#000000,#808080,#C0C0C0,white", {}},
        {"s.png", "#FF00FF,#000000,#808080,#C0C0C0,#FFFFF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.colours);
        if (std::string(c.sheet) == "s.png" && !pngBuiltIn()) continue;
        const std::string s = dir.file(c.sheet);
        std::filesystem::remove(s);
        const CommandResult unpacked =
            runProgram(CELLUNPACK_BINARY, {"-q", std::string("--colours=") + c.colours, p, s});
        if (c.key.empty()) {
            EXPECT_EQ(unpacked.exitStatus, 2);
            EXPECT_EQ(unpacked.err.rfind("cellunpack: --colours", 0), 0u) << unpacked.err;
            EXPECT_FALSE(std::filesystem::exists(s));
            continue;
        }
        ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;
        const Result<DecodedSheet> sheet = loadSheet(StreamPath::input(s));
        ASSERT_TRUE(sheet.ok()) << sheet.error();
        for (std::int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(pixelAt(sheet->bitmap, sheet->bitmap.width - 1, k),
                      c.key[static_cast<std::size_t>(k)])
                << k;
        const std::string again = dir.file("again.bin");
        const CommandResult packed = runProgram(CELLPACK_BINARY, {"-q", s, again});
        EXPECT_EQ(packed.exitStatus, 0);
        EXPECT_EQ(packed.err, "");
        EXPECT_EQ(readBinaryFile(again), workedExampleFile());
    }
}

// Without PNG support a .png SHEET is a usage error, found before PACKED
// is read.
TEST_F(UnpackBinary, WithoutPngRefusesAPngNameBeforeReadingAnything) {
    if (pngBuiltIn()) GTEST_SKIP() << "built with PNG";
    const CommandResult result =
        runProgram(CELLUNPACK_BINARY, {dir.file("absent.bin"), dir.file("s.png")});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("built without PNG support"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.png")));
}

TEST_F(UnpackBinary, VersionNamesTheImageFormats) {
    const CommandResult result = runProgram(CELLUNPACK_BINARY, {"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, std::string("cellunpack ") + CELLPACK_VERSION +
                              "\nimage formats: " + std::string(imageFormatsBuiltIn()) + "\n");
}

}  // namespace
}  // namespace cellpack::testing
