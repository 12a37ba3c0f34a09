// SPDX-License-Identifier: MIT
// Whole runs of the binary on Windows where the output is written, replaced
// or refused: the promises of the safe output in Windows terms (replace in
// one move, a read-only target refused, devices such as NUL written where
// they stand), the report as CR LF text, and paths in any characters.
// Every failing run must leave the output folder exactly as it found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "bmp_writer.h"
#include "folder_snapshot.h"
#include "platform/file_probe.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOldContent = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', '\n'};

// A UTF-8 name as a path, whatever the system's narrow code page.
fs::path utf8Path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<std::uint8_t> workedExampleBmp() {
    return encodeBmp(sheetFromText(workedExampleText()));
}

// The report text as it reaches a file on Windows.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// A sheet of n x n cells of size x size pixels, every pixel inside them
// drawn in code 3.
PixelTable blackGrid(std::int32_t n, std::int32_t size) {
    PixelTable table;
    table.width = n * (size + 1) + 1;
    table.height = table.width;
    table.pixels.assign(
        static_cast<std::size_t>(table.width) * static_cast<std::size_t>(table.height), kBlack);
    auto set = [&](std::int32_t x, std::int32_t y, std::uint32_t colour) {
        table.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(table.width) +
                     static_cast<std::size_t>(x)] = colour;
    };
    for (std::int32_t i = 0; i < table.width; ++i) {
        set(i, 0, i % (size + 1) == 0 ? kMagenta : kBlue);
        set(0, i, i % (size + 1) == 0 ? kMagenta : kBlue);
        if (i > 0) set(table.width - 1, i, kBlue);
    }
    // The grid lines inside the sheet belong to no cell: drawn in the
    // separator colour, as a sheet drawn to be packed has them.
    for (std::int32_t y = 1; y < table.height; ++y)
        for (std::int32_t x = 1; x < table.width - 1; ++x)
            if (x % (size + 1) == 0 || y % (size + 1) == 0) set(x, y, kMagenta);
    const std::uint32_t codes[] = {kBlack, kGrey, kLightGrey, kWhite};
    for (std::int32_t k = 0; k < 4; ++k) set(table.width - 1, k + 1, codes[k]);
    return table;
}

class WindowsOutput : public ::testing::Test {
protected:
    CommandResult pack(const std::vector<std::string>& args, RunOptions options = {}) {
        options.workingDir = dir.path().string();
        return runProgramWith(CELLPACK_BINARY, args, options);
    }
    ScratchDir dir;
};

// ---------------------------------------------------------------------------
// The report is text with CR LF newlines; the packed file is binary.

TEST_F(WindowsOutput, ReportReachesAFileAsCrLfTextAndThePackedFileAsBytes) {
    writeBinaryFile(dir.path() / "sheet.bmp", workedExampleBmp());
    const CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.rawOut, withCrLf(workedExampleReport()));
    EXPECT_EQ(result.err, workedExampleWarning());
    EXPECT_EQ(readBinaryFile(dir.path() / "cells.bin"), workedExampleFile());
}

TEST_F(WindowsOutput, MessagesReachStandardErrorAsCrLfText) {
    const CommandResult result = pack({"missing.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "cellpack: cannot load sheet 'missing.bmp': " +
                              systemText(SystemFailure::FileNotFound) + "\n");
    EXPECT_EQ(result.err.find(kBareNewline), std::string::npos);
    const CommandResult usage = pack({});
    EXPECT_EQ(usage.exitStatus, 2);
    EXPECT_EQ(usage.err.rfind("cellpack: missing SHEET and OUT\nusage: cellpack ", 0), 0u)
        << usage.err;
    EXPECT_EQ(usage.err.find(kBareNewline), std::string::npos) << usage.err;
}

// ---------------------------------------------------------------------------
// Paths in any characters: taken as UTF-16, echoed as UTF-8, opened wide.

TEST_F(WindowsOutput, PathsWithSpacesAndNonAsciiCharactersAreEchoedAndUsed) {
    struct Case {
        const char* name;
        std::string sheet;
        std::string out;
    };
    // Latin letters with accents, a Greek word, a snowman outside the
    // Basic Multilingual Plane's Latin part and an emoji (a surrogate pair
    // in UTF-16), spaces, and backslashes as folder separators.
    for (const Case& c : {
             Case{"accents and spaces", "Blätter für Zellen.bmp", "Zellen é ü.bin"},
             Case{"greek and a snowman", "φύλλο ☃.bmp", "κελιά ☃.bin"},
             Case{"emoji in a folder", "sheet 🙂.bmp", "folder with spaces\\cells 🙂.bin"},
         }) {
        SCOPED_TRACE(c.name);
        fs::create_directories(dir.path() / "folder with spaces");
        writeBinaryFile(dir.path() / utf8Path(c.sheet), workedExampleBmp());
        const CommandResult result = pack({c.sheet, c.out});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.err, workedExampleWarning(c.sheet));
        const std::string expectedStart = c.sheet + "\n" + c.out + "\nCreating Main Bitmap\n";
        EXPECT_EQ(result.out.substr(0, expectedStart.size()), expectedStart);
        EXPECT_EQ(readBinaryFile(dir.path() / utf8Path(c.out)), workedExampleFile());
    }
}

TEST_F(WindowsOutput, NonAsciiPathsRoundTripThroughCellunpack) {
    const std::string packed = "zellen ü.bin";
    const std::string sheet = "blätter ü.bmp";
    const std::string again = "wieder ü.bin";
    writeBinaryFile(dir.path() / utf8Path(packed), workedExampleFile());
    RunOptions options;
    options.workingDir = dir.path().string();
    const CommandResult unpacked = runProgramWith(CELLUNPACK_BINARY, {packed, sheet}, options);
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;
    EXPECT_EQ(unpacked.rawOut.find(kBareNewline), std::string::npos);
    EXPECT_EQ(unpacked.out.rfind("Cell #0:\nminx=1\n", 0), 0u) << unpacked.out;
    const CommandResult repacked = pack({sheet, again});
    ASSERT_EQ(repacked.exitStatus, 0) << repacked.err;
    EXPECT_EQ(readBinaryFile(dir.path() / utf8Path(again)), workedExampleFile());
}

// ---------------------------------------------------------------------------
// Sheets that cannot be loaded: the output path is left alone.

struct SheetCase {
    const char* name;
    std::function<void(const fs::path&)> makeSheet;  // writes sheet.bmp, or not
    std::function<std::string()> reason;
};

void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsBadSheet : public WindowsOutput, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(WindowsBadSheet, FailsWithTheReasonAndLeavesOutputAlone) {
    const SheetCase& c = GetParam();
    c.makeSheet(dir.path());
    writeBinaryFile(dir.path() / "cells.bin", kOldContent);
    const auto before = snapshot(dir.path());
    const CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "cellpack: cannot load sheet 'sheet.bmp': " + c.reason() + "\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, WindowsBadSheet,
    ::testing::Values(SheetCase{"Missing", [](const fs::path&) {},
                                [] { return systemText(SystemFailure::FileNotFound); }},
                      SheetCase{"Folder",
                                [](const fs::path& d) { fs::create_directory(d / "sheet.bmp"); },
                                [] { return systemText(SystemFailure::IsFolder); }},
                      SheetCase{"Empty",
                                [](const fs::path& d) { writeBinaryFile(d / "sheet.bmp", {}); },
                                [] { return std::string("the file is empty"); }}),
    [](const ::testing::TestParamInfo<SheetCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Output paths that cannot be written: nothing is created or changed.

struct TargetCase {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    std::string target;
    std::function<std::string()> reason;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsUnwritableTarget : public WindowsOutput,
                                public ::testing::WithParamInterface<TargetCase> {};

TEST_P(WindowsUnwritableTarget, FailsWithTheReasonAndChangesNothing) {
    const TargetCase& c = GetParam();
    writeBinaryFile(dir.path() / "sheet.bmp", workedExampleBmp());
    writeBinaryFile(dir.path() / "old.bin", kOldContent);
    c.prepare(dir.path());
    const auto before = snapshot(dir.path());
    const CommandResult result = pack({"sheet.bmp", c.target}, [] {
        RunOptions options;
        options.timeoutSeconds = 20;
        return options;
    }());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, workedExampleWarning() + "cellpack: cannot write '" + c.target +
                              "': " + c.reason() + "\n");
    // The report is complete: the failure comes only at the very end.
    EXPECT_NE(result.out.find("Cell #3:"), std::string::npos);
    EXPECT_EQ(snapshot(dir.path()), before);
}

void nothing(const fs::path&) {}

void makeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WindowsUnwritableTarget,
    ::testing::Values(TargetCase{"MissingFolder", nothing, "nowhere\\cells.bin",
                                 [] { return systemText(SystemFailure::PathNotFound); }},
                      TargetCase{"MissingFolderWithSlash", nothing, "nowhere/cells.bin",
                                 [] { return systemText(SystemFailure::PathNotFound); }},
                      TargetCase{"Folder",
                                 [](const fs::path& d) {
                                     fs::create_directory(d / "out");
                                     writeBinaryFile(d / "out" / "keep.bin", kOldContent);
                                 },
                                 "out", [] { return systemText(SystemFailure::IsFolder); }},
                      TargetCase{"FolderNameWithBackslash", nothing, "new.bin\\",
                                 [] { return systemText(SystemFailure::IsFolder); }},
                      TargetCase{"FolderNameWithSlash", nothing, "new.bin/",
                                 [] { return systemText(SystemFailure::IsFolder); }},
                      TargetCase{"ReadOnlyFile",
                                 [](const fs::path& d) { makeReadOnly(d / "old.bin"); }, "old.bin",
                                 [] { return systemText(SystemFailure::AccessDenied); }}),
    [](const ::testing::TestParamInfo<TargetCase>& p) { return std::string(p.param.name); });

TEST_F(WindowsOutput, FullDiskFailsAndLeavesNoTemporaryFile) {
    // A full disk cannot be made for a test on Windows itself; Wine shows
    // Linux's /dev/full (on its drive Z:, the Linux root) as a device that
    // is always full, and a device is written where it stands, with every
    // byte checked.
    const std::string device = "Z:\\dev\\full";
    if (!std::ofstream(device).is_open())
        GTEST_SKIP() << "no device that is always full on this system (only Wine has one)";
    writeBinaryFile(dir.path() / "sheet.bmp", workedExampleBmp());
    const auto before = snapshot(dir.path());
    const CommandResult result = pack({"sheet.bmp", device});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, workedExampleWarning() + "cellpack: cannot write '" + device +
                              "': " + systemText(SystemFailure::DiskFull) + "\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// ---------------------------------------------------------------------------
// Output paths that can be written.

TEST_F(WindowsOutput, ExistingFileIsReplacedWholeByANewFile) {
    writeBinaryFile(dir.path() / "sheet.bmp", workedExampleBmp());
    // Longer than the new content: nothing of it may survive.
    writeBinaryFile(dir.path() / "cells.bin", std::vector<std::uint8_t>(100, 0xAA));
    fs::create_hard_link(dir.path() / "cells.bin", dir.path() / "other name.bin");
    const platform::FileIdentity old =
        platform::identifyPath((dir.path() / "cells.bin").string().c_str());
    ASSERT_TRUE(old.known);

    const CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, workedExampleWarning());
    EXPECT_EQ(readBinaryFile(dir.path() / "cells.bin"), workedExampleFile());
    // A new file took the old one's place, rather than the old one being
    // overwritten where it stood: the other link keeps the old content.
    EXPECT_NE(platform::identifyPath((dir.path() / "cells.bin").string().c_str()), old);
    EXPECT_EQ(readBinaryFile(dir.path() / "other name.bin"), std::vector<std::uint8_t>(100, 0xAA));
    EXPECT_EQ(snapshot(dir.path()).size(), 3u);  // sheet, cells, the other link: no leftovers
}

TEST_F(WindowsOutput, NulDeviceIsWrittenInPlaceNeverCreated) {
    writeBinaryFile(dir.path() / "sheet.bmp", workedExampleBmp());
    for (const char* target : {"NUL", "nul", "NUL.bin"}) {
        SCOPED_TRACE(target);
        const CommandResult result = pack({"sheet.bmp", target});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, workedExampleWarning());
        EXPECT_EQ(snapshot(dir.path()).size(), 1u);  // only the sheet
    }
}

// ---------------------------------------------------------------------------
// Standard output that fails never stops the run.

TEST_F(WindowsOutput, BrokenStandardOutputStillGivesTheWholeFile) {
    // 25 cells of 250 x 250 drawn pixels: a report of about 1.6 MB, far
    // more than a pipe holds, so the run is still writing when the reader
    // goes.
    writeBinaryFile(dir.path() / "sheet.bmp", encodeBmp(blackGrid(5, 250)));
    const CommandResult reference = pack({"sheet.bmp", "reference.bin"});
    ASSERT_EQ(reference.exitStatus, 0);
    ASSERT_GT(reference.out.size(), std::size_t{1} << 20);
    const std::vector<std::uint8_t> expected = readBinaryFile(dir.path() / "reference.bin");
    struct Case {
        const char* name;
        StdoutSetup setup;
        std::string expectedOut;
    };
    for (const Case& c :
         {Case{"closed", StdoutSetup::Closed, ""},
          Case{"pipe closed after one line", StdoutSetup::PipeClosedEarly, "sheet.bmp\n"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path() / "cells.bin");
        RunOptions options;
        options.stdoutSetup = c.setup;
        options.timeoutSeconds = 60;
        const CommandResult result = pack({"sheet.bmp", "cells.bin"}, options);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.expectedOut);
        EXPECT_EQ(readBinaryFile(dir.path() / "cells.bin"), expected);
    }
}

// ---------------------------------------------------------------------------
// Memory that runs out.

// A 1-bit BMP written straight to disk: small on disk, but four bytes per
// pixel once decoded.
void writeOneBitSheet(const fs::path& path, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t stride = (width + 31) / 32 * 4;
    const std::uint32_t pixelOffset = 14 + 40 + 8;
    std::vector<std::uint8_t> bytes;
    auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(0x4D42, 2), put(pixelOffset + stride * height, 4), put(0, 4), put(pixelOffset, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(1, 2), put(0, 4);
    put(stride * height, 4), put(2835, 4), put(2835, 4), put(2, 4), put(0, 4);
    put(kMagenta, 4), put(kBlue, 4);  // palette
    bytes.resize(bytes.size() + std::size_t{stride} * height, 0);
    writeBinaryFile(path, bytes);
}

TEST_F(WindowsOutput, OutOfMemoryIsReportedAndLeavesOutputAlone) {
    // 8192 x 16384 pixels decode to 512 MB, run in a job that may commit
    // at most 256 MB: the pixel grid is the allocation that fails.
    if (runningUnderWine()) GTEST_SKIP() << "Wine does not enforce a job's memory limit";
    writeOneBitSheet(dir.path() / "huge.bmp", 8192, 16384);
    writeBinaryFile(dir.path() / "cells.bin", kOldContent);
    const auto before = snapshot(dir.path());
    RunOptions options;
    options.addressSpaceLimit = std::uint64_t{256} << 20;
    const CommandResult result = pack({"huge.bmp", "cells.bin"}, options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "cellpack: out of memory\n");
    EXPECT_EQ(result.out, "huge.bmp\ncells.bin\nCreating Main Bitmap\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace
}  // namespace cellpack::testing
