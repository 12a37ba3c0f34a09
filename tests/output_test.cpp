// SPDX-License-Identifier: MIT
// Whole runs of the binary where something goes wrong: unusable sheets,
// output paths that cannot be written, a hostile standard output, memory
// that runs out, and the command line's own forms. Every failing run must
// leave the output folder exactly as it found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

#include "bmp_writer.h"
#include "decode/load_sheet.h"
#include "folder_snapshot.h"
#include "manual_lines.h"
#include "run_binary.h"
#include "sheet_text.h"

#if defined(__SANITIZE_ADDRESS__)
// Runs the built cellpack and cellunpack programs as child processes and judges them from outside:
// by exit status, signal, the text on both output streams, and the bytes and mode of the file
// written. OutputTest supplies a scratch folder and a reference result, and two parameterized
// suites built on it take unusable sheets and unwritable targets from tables. Those suites lay out
// the files, take a snapshot of the folder, run the tool and compare with a second snapshot, so a
// case must finish its preparation before the first one.
#define CELLPACK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, which other compilers may not know, so the call has to
// stand in an #if of its own, reached only when the name is defined. The macro switches off the
// test that limits address space.
#define CELLPACK_TEST_ASAN 1
#endif
#endif

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

// Put at an output path before a run, so that a write, a truncation or a removal shows as a
// difference.
const std::vector<std::uint8_t> kOldContent = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', '\n'};

// File permission checks go by the effective user id, not the real one. Root passes them, so a
// case that waits for "Permission denied" would not get it.
bool runningAsRoot() {
    return ::geteuid() == 0;
}

// stat follows symbolic links, so this is the inode of the file at the end of a chain. If the call
// fails, the test is marked as failed and the zeroed structure gives 0.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// lstat does not follow links, so a link put in the place of a device or FIFO would show. The
// result holds the file type as well as the permission bits; callers that want only the
// permissions mask it with 07777.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// A sheet of columns x rows cells, each interior w x h pixels and filled
// with `fill`. The key column is the last column mark.
PixelTable gridSheet(std::int32_t columns, std::int32_t rows, std::int32_t w, std::int32_t h,
                     std::uint32_t fill) {
    PixelTable table;
    // Each cell takes its interior plus the line before it, and one more line closes the last
    // cell: 2 columns of width 100 give 2 x 101 + 1 = 203 pixels.
    table.width = columns * (w + 1) + 1;
    table.height = rows * (h + 1) + 1;
    table.pixels.assign(
        static_cast<std::size_t>(table.width) * static_cast<std::size_t>(table.height), fill);
    // Nothing checks the range here, so callers must keep x below the width and y below the
    // height.
    auto set = [&](std::int32_t x, std::int32_t y, std::uint32_t colour) {
        table.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(table.width) +
                     static_cast<std::size_t>(x)] = colour;
    };
    // The last mark falls on the last pixel of the row: with 256 columns of width 1 the sheet is
    // 513 wide and the final mark is at x = 512. That pixel is also the top of the key column,
    // which is where the separator colour is read.
    for (std::int32_t x = 0; x < table.width; ++x) set(x, 0, x % (w + 1) == 0 ? kMagenta : kBlue);
    // Starts at 1 so that the marks already set in row 0, the key pixel among them, stay as they
    // are.
    for (std::int32_t y = 1; y < table.height; ++y) {
        set(0, y, y % (h + 1) == 0 ? kMagenta : kBlue);
        set(table.width - 1, y, kBlue);
    }
    // The grid lines inside the sheet belong to no cell: drawn in the
    // separator colour, as a sheet drawn to be packed has them.
    for (std::int32_t y = 1; y < table.height; ++y)
        for (std::int32_t x = 1; x < table.width - 1; ++x)
            if (x % (w + 1) == 0 || y % (h + 1) == 0) set(x, y, kMagenta);
    // Set last, over the blue drawn in the right column. The four codes take y = 1 to 4, so the
    // sheet must be at least 5 pixels high, that is rows * (h + 1) must be 4 or more.
    const std::uint32_t codes[] = {kBlack, kGrey, kLightGrey, kWhite};
    for (std::int32_t k = 0; k < 4; ++k) set(table.width - 1, k + 1, codes[k]);
    return table;
}

// A 1-bit BMP written straight to disk: small on disk, but four bytes per
// pixel once decoded.
void writeOneBitSheet(const std::string& path, std::uint32_t width, std::uint32_t height) {
    // BMP rows are padded to whole 4-byte words. A row of 8192 one-bit pixels takes 256 words, or
    // 1024 bytes; a row of 33 pixels would take 2 words, or 8 bytes.
    const std::uint32_t stride = (width + 31) / 32 * 4;
    // The file header, the info header and a palette of two 4-byte entries: the pixels start at
    // byte 62.
    const std::uint32_t pixelOffset = 14 + 40 + 8;
    std::vector<std::uint8_t> header;
    // BMP fields are little-endian, so the low byte goes first whatever the host's own order:
    // 0x4D42 comes out as 0x42 0x4D, the letters "BM".
    auto u16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i) header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The comma operator runs the calls from left to right, which puts the fields in file order.
    // For 8192 x 16384 pixels the file size written here is 62 + 1024 x 16384 = 16777278 bytes.
    u16(0x4D42), u32(pixelOffset + stride * height), u32(0), u32(pixelOffset);
    // The height is positive, which in a BMP means rows stored from the bottom up. One plane and
    // one bit a pixel follow it, then 0 for no compression.
    u32(40), u32(width), u32(height), u16(1), u16(1), u32(0), u32(stride * height);
    u32(2835), u32(2835), u32(2), u32(0);
    u32(kMagenta), u32(kBlue);  // palette
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
    // Zero bits choose palette entry 0 for every pixel. The same row is written again and again,
    // so the test itself never holds the whole image.
    const std::vector<char> row(stride, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        file.write(row.data(), static_cast<std::streamsize>(stride));
}

// For runs that could block, such as one that opens a FIFO.
RunOptions withTimeout(unsigned seconds) {
    RunOptions options;
    options.timeoutSeconds = seconds;
    return options;
}

RunOptions withStdout(StdoutSetup setup) {
    RunOptions options;
    options.stdoutSetup = setup;
    return options;
}

RunOptions withAddressSpaceLimit(std::uint64_t bytes) {
    RunOptions options;
    options.addressSpaceLimit = bytes;
    return options;
}

// gtest makes a new fixture object for each test, so each one starts with an empty dir of its own.
class OutputTest : public ::testing::Test {
protected:
    // The options come by value because workingDir is overwritten here, whatever the caller put in
    // it. Running inside dir lets tests pass short relative names and find those same names in the
    // messages.
    CommandResult pack(const std::vector<std::string>& args, RunOptions options = {}) {
        options.workingDir = dir.path().string();
        return runProgramWith(CELLPACK_BINARY, args, options);
    }
    void writeWorkedExample(const std::string& name) {
        writeBinaryFile(dir.file(name), encodeBmp(sheetFromText(workedExampleText())));
    }
    // Packs the example in a folder of its own, so that the reference run adds no entry to dir,
    // where tests count them. The bytes come from the same program that is under test: comparing
    // with them shows that the kind of target makes no difference to the content, not that the
    // content is right. Each call is another run.
    std::vector<std::uint8_t> workedExampleFile() {
        ScratchDir reference;
        writeBinaryFile(reference.file("sheet.bmp"), encodeBmp(sheetFromText(workedExampleText())));
        RunOptions options;
        options.workingDir = reference.path().string();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(runProgramWith(CELLPACK_BINARY, {"sheet.bmp", "cells.bin"}, options).exitStatus,
                  0);
        return readBinaryFile(reference.file("cells.bin"));
    }

    ScratchDir dir;
};

// ---------------------------------------------------------------------------
// Sheets that cannot be packed: the file at the output path stays as it was.

struct SheetCase {
    // Also the last part of the gtest name, so it must be unique in its suite and made of letters
    // and digits.
    const char* name;
    std::function<void(const ScratchDir&)> makeSheet;  // writes sheet.bmp, or not
    std::string expectedErr;                           // the whole of stderr, or its start
    // When set, expectedErr has to match only the start of stderr, and the rest is free as long as
    // it stays on one line.
    bool errIsPrefix;
    // Marks a case that depends on a denied read; it is skipped when the tests run as root.
    bool meaninglessAsRoot;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SheetCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds GetParam to a fixture that is already a Test. TestWithParam would bring
// in a second Test base.
class BadSheet : public OutputTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(BadSheet, FailsWithOneLineAndLeavesOutputAlone) {
    const SheetCase& c = GetParam();
    if (c.meaninglessAsRoot && runningAsRoot()) GTEST_SKIP() << "root may read any file";
    c.makeSheet(dir);
    writeBinaryFile(dir.file("cells.bin"), kOldContent);
    const auto before = snapshot(dir.path());

    CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 1);
    if (c.errIsPrefix) {
        EXPECT_EQ(result.err.rfind(c.expectedErr, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    } else {
        EXPECT_EQ(result.err, c.expectedErr);
    }
    EXPECT_EQ(lineNotInManual("cellpack", result.err), "");
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), kOldContent);
    EXPECT_EQ(snapshot(dir.path()), before);
}

std::vector<std::uint8_t> workedExampleBmp() {
    return encodeBmp(sheetFromText(workedExampleText()));
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, BadSheet,
    ::testing::Values(
        SheetCase{"Missing", [](const ScratchDir&) {},
                  "cellpack: cannot load sheet 'sheet.bmp': No such file or directory\n", false,
                  false},
        SheetCase{"Unreadable",
                  [](const ScratchDir& d) {
                      writeBinaryFile(d.file("sheet.bmp"), workedExampleBmp());
                      // The sheet itself is valid, so opening it is the only step that can fail.
                      // Deleting it later needs rights on the folder, not on the file.
                      fs::permissions(d.file("sheet.bmp"), fs::perms::none);
                  },
                  "cellpack: cannot load sheet 'sheet.bmp': Permission denied\n", false, true},
        SheetCase{"Empty", [](const ScratchDir& d) { writeBinaryFile(d.file("sheet.bmp"), {}); },
                  "cellpack: cannot load sheet 'sheet.bmp': the file is empty\n", false, false},
        SheetCase{"Text",
                  [](const ScratchDir& d) {
                      writeBinaryFile(d.file("sheet.bmp"),
                                      {'c', 'e', 'l', 'l', 's', '\n', 'x', 'y', 'z', '\n',
                                       '1', '2', '3', '4', '5', '6',  '7', '8', '9', '\n'});
                  },
                  "cellpack: cannot load sheet 'sheet.bmp': not a BMP", true, false},
        SheetCase{"Truncated",
                  [](const ScratchDir& d) {
                      std::vector<std::uint8_t> bytes = workedExampleBmp();
                      // The headers still describe the whole image; only the end of the pixel data
                      // is gone.
                      bytes.resize(bytes.size() - 20);
                      writeBinaryFile(d.file("sheet.bmp"), bytes);
                  },
                  "cellpack: cannot load sheet 'sheet.bmp': truncated pixel data", true, false},
        SheetCase{"Folder", [](const ScratchDir& d) { fs::create_directory(d.file("sheet.bmp")); },
                  "cellpack: cannot load sheet 'sheet.bmp': Is a directory\n", false, false},
        SheetCase{"TooManyCellsForTheFormat",
                  [](const ScratchDir& d) {
                      // 256 cells in one row, one more than the format holds. The height is 1 x 5
                      // + 1 = 6 pixels, enough for the key column.
                      writeBinaryFile(d.file("sheet.bmp"),
                                      encodeBmp(gridSheet(256, 1, 1, 4, kBlack)));
                  },
                  "cellpack: cannot pack 'sheet.bmp': 256 cells, but a packed cell file holds at "
                  "most 255 cells\n",
                  true, false}),
    [](const ::testing::TestParamInfo<SheetCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Output paths that cannot be written: nothing is created or changed.

struct TargetCase {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    std::string target;
    std::string reason;
    bool meaninglessAsRoot;
    const char* notUnderNode = nullptr;  // why it cannot hold for the web build's tools
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableTarget : public OutputTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(UnwritableTarget, FailsWithTheReasonAndChangesNothing) {
    const TargetCase& c = GetParam();
    if (c.meaninglessAsRoot && runningAsRoot()) GTEST_SKIP() << "root may write any file";
    if (c.notUnderNode != nullptr && runningWebTools()) GTEST_SKIP() << c.notUnderNode;
    writeWorkedExample("sheet.bmp");
    writeBinaryFile(dir.file("old.bin"), kOldContent);
    c.prepare(dir);
    const auto before = snapshot(dir.path());
    const bool device = c.target.rfind("/dev/", 0) == 0;
    const mode_t deviceMode = device ? modeOf(c.target) : 0;

    CommandResult result = pack({"sheet.bmp", c.target}, withTimeout(20));
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, workedExampleWarning() + "cellpack: cannot write '" + c.target +
                              "': " + c.reason + "\n");
    // The report is complete: the failure comes only at the very end.
    EXPECT_NE(result.out.find("Cell #3:"), std::string::npos);
    EXPECT_EQ(snapshot(dir.path()), before);
    if (device) {
        EXPECT_EQ(modeOf(c.target), deviceMode);
    }
}

// For targets that need no preparation. An empty std::function in its place would throw when
// called.
void nothing(const ScratchDir&) {}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnwritableTarget,
    ::testing::Values(
        TargetCase{"MissingFolder", nothing, "nowhere/cells.bin", "No such file or directory",
                   false},
        TargetCase{"Folder",
                   [](const ScratchDir& d) {
                       fs::create_directory(d.file("out"));
                       writeBinaryFile(d.file("out/keep.bin"), kOldContent);
                   },
                   "out", "Is a directory", false},
        TargetCase{"FolderNameWithSlash", nothing, "new.bin/", "Is a directory", false},
        TargetCase{"FileNamedAsFolder", nothing, "old.bin/", "Not a directory", false},
        TargetCase{"FullDevice", nothing, "/dev/full", "No space left on device", false},
        // An empty name is a path that names nothing, not a missing OUT.
        TargetCase{"EmptyName", nothing, "", "No such file or directory", false},
        TargetCase{
            "FifoWithoutReader",
            [](const ScratchDir& d) { ASSERT_EQ(::mkfifo(d.file("pipe").c_str(), 0644), 0); },
            "pipe", "No such device or address", false,
            "devices: emscripten's file system opens a FIFO without O_NONBLOCK, so with no reader "
            "the tool under node waits for one instead of failing"},
        TargetCase{"LinkLoop",
                   [](const ScratchDir& d) {
                       fs::create_symlink("b.bin", d.file("a.bin"));
                       fs::create_symlink("a.bin", d.file("b.bin"));
                   },
                   "a.bin", "Too many levels of symbolic links", false},
        // A name longer than any folder can hold (255 bytes).
        TargetCase{"NameTooLong", nothing, std::string(300, 'n') + ".bin", "File name too long",
                   false},
        TargetCase{
            "ReadOnlyFile",
            [](const ScratchDir& d) { fs::permissions(d.file("old.bin"), fs::perms::owner_read); },
            "old.bin", "Permission denied", true},
        TargetCase{"ReadOnlyFileThroughLink",
                   [](const ScratchDir& d) {
                       fs::permissions(d.file("old.bin"), fs::perms::owner_read);
                       fs::create_symlink("old.bin", d.file("link.bin"));
                   },
                   "link.bin", "Permission denied", true},
        TargetCase{"ReadOnlyFolder",
                   [](const ScratchDir& d) {
                       fs::create_directory(d.file("locked"));
                       writeBinaryFile(d.file("locked/cells.bin"), kOldContent);
                       fs::permissions(d.file("locked"),
                                       fs::perms::owner_read | fs::perms::owner_exec);
                   },
                   "locked/cells.bin", "Permission denied", true}),
    [](const ::testing::TestParamInfo<TargetCase>& p) { return std::string(p.param.name); });

TEST_F(OutputTest, WriteThatFailsHalfwayLeavesNoTraceOfTheNewFile) {
    // Under a 4 KB file size limit the first write of a 10 KB file is cut
    // short and the next one fails with EFBIG, after the temporary file
    // has been created and partly filled.
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(gridSheet(2, 2, 100, 100, kBlack)));
    writeBinaryFile(dir.file("old.bin"), kOldContent);
    const auto before = snapshot(dir.path());
    RunOptions options;
    options.fileSizeLimit = 4096;
    options.stdoutSetup = StdoutSetup::Closed;  // the report would hit the limit too
    // The first name replaces a file and the second creates one; neither may leave a partly filled
    // temporary file in the folder.
    for (const std::string target : {"old.bin", "new.bin"}) {
        SCOPED_TRACE(target);
        CommandResult result = pack({"sheet.bmp", target}, options);
        // Passing the size limit raises SIGXFSZ, whose default action ends the process. Signal 0
        // shows that the run outlived it and got as far as reporting the error.
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.err, "cellpack: cannot write '" + target + "': File too large\n");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// ---------------------------------------------------------------------------
// Output paths that can be written.

TEST_F(OutputTest, ModeOfTheReplacedFileCarriesOverAndNewFilesFollowTheUmask) {
    writeWorkedExample("sheet.bmp");
    const std::vector<std::uint8_t> expected = workedExampleFile();
    struct Case {
        const char* name;
        int oldMode;  // -1: no file there before
        mode_t umask;
        mode_t expectedMode;
    };
    // A umask that takes the owner's reading or writing away still leaves
    // the owner a file it can read and write.
    for (const Case& c :
         {Case{"new, umask 022", -1, 022, 0644}, Case{"new, umask 027", -1, 027, 0640},
          Case{"new, umask 0777", -1, 0777, 0600}, Case{"new, umask 0237", -1, 0237, 0640},
          Case{"old 0604", 0604, 022, 0604}, Case{"old 0750", 0750, 077, 0750},
          Case{"old 0444", 0444, 022, 0444}}) {
        SCOPED_TRACE(c.name);
        if (c.oldMode == 0444 && !runningAsRoot()) continue;  // refused; see UnwritableTarget
        // Permissions: emscripten checks a file's mode itself and knows no
        // root, so under node even root is refused a read-only file.
        if (c.oldMode == 0444 && runningWebTools()) continue;
        fs::remove(dir.file("cells.bin"));
        if (c.oldMode >= 0) {
            // Longer than the new content: nothing of it may survive.
            writeBinaryFile(dir.file("cells.bin"), std::vector<std::uint8_t>(100, 0xAA));
            ASSERT_EQ(::chmod(dir.file("cells.bin").c_str(), static_cast<mode_t>(c.oldMode)), 0);
        }
        const mode_t previous = ::umask(c.umask);
        CommandResult result = pack({"sheet.bmp", "cells.bin"});
        ::umask(previous);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, workedExampleWarning());
        EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), expected);
        EXPECT_EQ(modeOf(dir.file("cells.bin")) & 07777, c.expectedMode);
        EXPECT_EQ(snapshot(dir.path()).size(), 2u);  // sheet.bmp and cells.bin, no leftovers
    }
}

TEST_F(OutputTest, ChainOfRelativeLinksIsWrittenThrough) {
    writeWorkedExample("sheet.bmp");
    fs::create_directories(dir.file("links"));
    fs::create_directories(dir.file("real"));
    writeBinaryFile(dir.file("real/target.bin"), kOldContent);
    ASSERT_EQ(::chmod(dir.file("real/target.bin").c_str(), 0640), 0);
    // A relative link is resolved from the folder that holds it. cells.bin leads to links/hop.bin,
    // and the "../" in that one starts from links, not from the run's working folder, where it
    // would miss the target.
    fs::create_symlink("links/hop.bin", dir.file("cells.bin"));
    fs::create_symlink("../real/target.bin", dir.file("links/hop.bin"));
    fs::create_symlink(dir.file("real/target.bin"), dir.file("absolute.bin"));

    for (const char* target : {"cells.bin", "absolute.bin"}) {
        SCOPED_TRACE(target);
        // The first pass has replaced the content, so the old bytes are put back before the
        // second.
        writeBinaryFile(dir.file("real/target.bin"), kOldContent);
        // Read on each pass, because the run before has already put a file with another inode
        // here.
        const ino_t oldInode = inodeOf(dir.file("real/target.bin"));
        CommandResult result = pack({"sheet.bmp", target});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, workedExampleWarning());
        EXPECT_EQ(readBinaryFile(dir.file("real/target.bin")), workedExampleFile());
        EXPECT_EQ(modeOf(dir.file("real/target.bin")) & 07777, 0640u);
        // A new file took the old one's place, rather than the old one being
        // overwritten where it stood.
        EXPECT_NE(inodeOf(dir.file("real/target.bin")), oldInode);
        // The text of all three links is compared, so a link replaced by a file or pointed
        // elsewhere is noticed whichever target was used.
        EXPECT_EQ(fs::read_symlink(dir.file("cells.bin")), "links/hop.bin");
        EXPECT_EQ(fs::read_symlink(dir.file("links/hop.bin")), "../real/target.bin");
        EXPECT_EQ(fs::read_symlink(dir.file("absolute.bin")), dir.file("real/target.bin"));
        EXPECT_EQ(snapshot(dir.path()).size(), 7u);  // 3 links, 2 folders, sheet, target
    }
}

TEST_F(OutputTest, DanglingLinkCreatesTheFileItPointsTo) {
    writeWorkedExample("sheet.bmp");
    fs::create_directories(dir.file("real"));
    // A link can be made before the file it names exists; its folder is there, so the file can be
    // created.
    fs::create_symlink("real/new.bin", dir.file("cells.bin"));
    CommandResult result = pack({"sheet.bmp", "cells.bin"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readBinaryFile(dir.file("real/new.bin")), workedExampleFile());
    // is_symlink looks at the link itself, so this fails if the new file took the link's place.
    EXPECT_TRUE(fs::is_symlink(dir.file("cells.bin")));
    // The sheet, the link, the folder and the new file.
    EXPECT_EQ(snapshot(dir.path()).size(), 4u);
}

TEST_F(OutputTest, DevicesAndFifosAreWrittenInPlaceNeverReplaced) {
    writeWorkedExample("sheet.bmp");
    // A process run as root could really replace /dev/null by a rename, so its type and
    // permissions are noted before the run and compared after it.
    const mode_t nullMode = modeOf("/dev/null");
    CommandResult toNull = pack({"sheet.bmp", "/dev/null"});
    EXPECT_EQ(toNull.exitStatus, 0);
    EXPECT_EQ(toNull.err, workedExampleWarning());
    EXPECT_EQ(modeOf("/dev/null"), nullMode);

    // The test holds the FIFO's reading end, so the run finds a reader.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    // With O_NONBLOCK the reading end opens at once although nobody is writing. Without it this
    // open would wait for a writer, and the run that is to be the writer starts only later.
    const int reader = ::open(dir.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CommandResult toFifo = pack({"sheet.bmp", "pipe"}, withTimeout(20));
    EXPECT_EQ(toFifo.exitStatus, 0);
    EXPECT_EQ(toFifo.err, workedExampleWarning());
    std::vector<std::uint8_t> received(100);
    // The run is over by now and its bytes wait in the FIFO. The output therefore has to fit
    // there, as nothing reads while the tool writes, and in the 100 bytes offered here.
    const ssize_t got = ::read(reader, received.data(), received.size());
    ::close(reader);
    // Must come before the resize: a result of -1 would turn into an enormous size.
    ASSERT_GE(got, 0);
    received.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(received, workedExampleFile());
    EXPECT_TRUE(S_ISFIFO(modeOf(dir.file("pipe"))));
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);

    // /dev/stdout leads, link by link, to "pipe:[N]", which names no file:
    // the pipe it stands for is written where it is.
    CommandResult toPipe = pack({"-q", "sheet.bmp", "/dev/stdout"}, withTimeout(20));
    EXPECT_EQ(toPipe.exitStatus, 0);
    EXPECT_EQ(toPipe.err, workedExampleWarning());
    const std::vector<std::uint8_t> expected = workedExampleFile();
    // The pipe carries the packed bytes and nothing else, so this also shows that -q kept the
    // report out of it.
    EXPECT_EQ(toPipe.rawOut, std::string(expected.begin(), expected.end()));
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);
}

// ---------------------------------------------------------------------------
// Standard output that fails never stops the run.

TEST_F(OutputTest, BrokenStandardOutputStillGivesTheWholeFile) {
    // 25 cells of 250 x 250 drawn pixels: a report of about 1.6 MB, far more
    // than a pipe holds, so the run is still writing when the reader goes.
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(gridSheet(5, 5, 250, 250, kBlack)));
    // The same sheet with a working standard output gives the bytes that the disturbed runs below
    // must match.
    CommandResult reference = pack({"sheet.bmp", "reference.bin"});
    ASSERT_EQ(reference.exitStatus, 0);
    // Guards the test's own premise. If the report fitted into a pipe, the run could finish
    // writing before the reader left, and the early-close case would no longer meet a broken pipe.
    ASSERT_GT(reference.out.size(), std::size_t{1} << 20);
    const std::vector<std::uint8_t> expected = readBinaryFile(dir.file("reference.bin"));

    struct Case {
        const char* name;
        StdoutSetup setup;
        std::string expectedOut;
    };
    for (const Case& c :
         {Case{"closed", StdoutSetup::Closed, ""},
          Case{"pipe closed after one line", StdoutSetup::PipeClosedEarly, "sheet.bmp\n"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.file("cells.bin"));
        CommandResult result = pack({"sheet.bmp", "cells.bin"}, withStdout(c.setup));
        // Writing to a pipe that has lost its reader raises SIGPIPE, which by default ends the
        // process. Signal 0 shows that the run was not ended that way.
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 0);
        // The lost report is not mentioned at all, and this sheet draws no warning as the worked
        // example does.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.expectedOut);
        EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), expected);
    }

    // A full device: the run gets ENOSPC on every report line.
    fs::remove(dir.file("cells.bin"));
    // No working folder is set for this run, hence the full paths.
    CommandResult full =
        runProgram(CELLPACK_BINARY, {dir.file("sheet.bmp"), dir.file("cells.bin")}, "/dev/full");
    EXPECT_EQ(full.signal, 0);
    EXPECT_EQ(full.exitStatus, 0);
    EXPECT_EQ(full.err, "");
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), expected);
}

// ---------------------------------------------------------------------------
// Memory that runs out.

TEST_F(OutputTest, OutOfMemoryIsReportedAndLeavesOutputAlone) {
#ifdef CELLPACK_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // 8192 x 16384 pixels: a 16 MB file that decodes to 512 MB of pixels,
    // run under a 256 MB address space limit. The process itself needs
    // well under 64 MB before the pixel grid, so the limit is hit exactly
    // there and nowhere earlier. The web build's tools run with their
    // module's memory capped at 256 MB instead (runProgramWith), as in a
    // browser that grants no more.
    writeOneBitSheet(dir.file("huge.bmp"), 8192, 16384);
    writeBinaryFile(dir.file("cells.bin"), kOldContent);
    const auto before = snapshot(dir.path());

    CommandResult result =
        pack({"huge.bmp", "cells.bin"}, withAddressSpaceLimit(std::uint64_t{256} << 20));
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "cellpack: out of memory\n");
    EXPECT_EQ(lineNotInManual("cellpack", result.err), "");
    EXPECT_EQ(result.out, "huge.bmp\ncells.bin\nCreating Main Bitmap\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// ---------------------------------------------------------------------------
// The command line.

TEST_F(OutputTest, HelpVersionAndUsageForms) {
    struct Case {
        std::vector<std::string> args;
        int exitStatus;
        std::string outStart;
        std::string errStart;
    };
    const std::string version = std::string("cellpack ") + CELLPACK_VERSION + "\n";
    for (const Case& c : {
             Case{{"--help"}, 0, "usage: cellpack [OPTIONS] SHEET OUT\n", ""},
             Case{{"-h"}, 0, "usage: cellpack [OPTIONS] SHEET OUT\n", ""},
             Case{{"--version"}, 0, version, ""},
             Case{{},
                  2,
                  "",
                  "cellpack: missing SHEET and OUT\nusage: cellpack [OPTIONS] SHEET OUT\n"},
             Case{{"--bogus"}, 2, "", "cellpack: unknown option '--bogus'\nusage: "},
             Case{{"-qx", "a.bmp", "b.bin"}, 2, "", "cellpack: unknown option '-x'\nusage: "},
             Case{{"--quiet=yes", "a.bmp", "b.bin"},
                  2,
                  "",
                  "cellpack: option '--quiet' takes no value\n"},
             Case{{"a.bmp", "b.bin", "--format"},
                  2,
                  "",
                  "cellpack: option '--format' needs a value\n"},
             Case{{"-f", "png", "a.bmp", "b.bin"},
                  2,
                  "",
                  "cellpack: unknown format 'png' (bin or c)\n"},
             Case{{"sheet.bmp"}, 2, "", "cellpack: missing OUT after SHEET\nusage: "},
             // A glob that matched three files must not pack one over another.
             Case{{"a.bmp", "b.bmp", "c.bin"},
                  2,
                  "",
                  "cellpack: expected 2 paths, SHEET and OUT, but got 3\n"},
             // Help and version win wherever they stand.
             Case{{"a.bmp", "b.bin", "--help"}, 0, "usage: cellpack [OPTIONS] SHEET OUT\n", ""},
             Case{{"--version", "--help"}, 0, "usage: cellpack [OPTIONS] SHEET OUT\n", ""},
             // Control characters in a name are escaped: one line, and no
             // control sequence reaches a terminal.
             Case{{"-q", "no\nsuch\x1B.bmp", "cells.bin"},
                  1,
                  "",
                  "cellpack: cannot load sheet 'no\\nsuch\\x1B.bmp': No such file or "
                  "directory\n"},
             // After "--" everything is a path, whatever it looks like.
             Case{{"--", "--help", "--version"},
                  1,
                  "--help\n--version\nCreating Main Bitmap\n",
                  "cellpack: cannot load sheet '--help': No such file or directory\n"},
         }) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        CommandResult result = pack(c.args);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.out.rfind(c.outStart, 0), 0u) << result.out;
        EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
        if (c.errStart.empty()) {
            EXPECT_EQ(result.err, "");
        }
        if (c.outStart.empty()) {
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(snapshot(dir.path()).size(), 0u);
    }
    // The second line names the image formats built in, a third the fonts
    // (in a build that reads them); cellunpack reads no font.
    const std::string fonts =
        CELLPACK_HAS_FONTS ? "font formats: TrueType, OpenType, TrueType collection, BDF, PCF, "
                             "gzip-compressed PCF\n"
                           : "";
    EXPECT_EQ(pack({"--version"}).out,
              version + "image formats: " + std::string(imageFormatsBuiltIn()) + "\n" + fonts);
    const std::string help = pack({"--help"}).out;
    EXPECT_NE(help.find("Exit status"), std::string::npos);
    EXPECT_EQ(help, pack({"-h"}).out);
}

TEST_F(OutputTest, SheetNamedLikeAnOptionIsPacked) {
    // The file's name is literally "--help".
    writeWorkedExample("--help");
    // After the "--", "--help" is the sheet and "-h" the output path, so the packed file is looked
    // for under the name "-h".
    CommandResult result = pack({"--", "--help", "-h"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, workedExampleWarning("--help"));
    EXPECT_EQ(readBinaryFile(dir.file("-h")), workedExampleFile());
}

TEST_F(OutputTest, HelpThatCannotBeDeliveredFails) {
    // /dev/full opens normally and refuses the data with ENOSPC. Text held in a buffer may meet
    // that error only when it is flushed, so success cannot be decided before then.
    CommandResult result = runProgram(CELLPACK_BINARY, {"--help"}, "/dev/full");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "cellpack: cannot write to standard output\n");
}

// What is asked for on standard output is lost when the caller closed it:
// a failure, as on a full disk, although the closed descriptor is kept on
// /dev/null so that no file the run opens takes its place.
TEST_F(OutputTest, DataForAClosedStandardOutputIsAFailure) {
    if (runningWebTools())
        GTEST_SKIP() << "node puts /dev/null in place of a standard stream closed at its start, "
                        "so the tool under node never sees it closed";
    writeWorkedExample("sheet.bmp");
    writeBinaryFile(dir.file("packed.bin"), workedExampleFile());
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string err;
    };
    const std::string badDescriptor = ": Bad file descriptor\n";
    const Case cases[] = {
        {CELLPACK_BINARY,
         {"-q", "sheet.bmp", "-"},
         workedExampleWarning() + "cellpack: cannot write the packed file to standard output" +
             badDescriptor},
        {CELLPACK_BINARY,
         {"-q", "-f", "c", "sheet.bmp", "-"},
         workedExampleWarning() + "cellpack: cannot write the C source to standard output" +
             badDescriptor},
        {CELLUNPACK_BINARY,
         {"-q", "packed.bin", "-"},
         "cellunpack: cannot write the sheet to standard output" + badDescriptor},
        {CELLPACK_BINARY, {"--version"}, "cellpack: cannot write to standard output\n"},
        {CELLUNPACK_BINARY, {"--help"}, "cellunpack: cannot write to standard output\n"},
        // PACKED alone: the listing is all the run gives.
        {CELLUNPACK_BINARY, {"packed.bin"}, "cellunpack: cannot write to standard output\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        RunOptions options = withStdout(StdoutSetup::Closed);
        options.workingDir = dir.path().string();
        const CommandResult result = runProgramWith(c.program, c.args, options);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(lineNotInManual(fs::path(c.program).stem().string(), result.err), "");
    }
}

}  // namespace
}  // namespace cellpack::testing
