// SPDX-License-Identifier: MIT
// Slips that would destroy work with exit status 0: SHEET and OUT swapped, a
// glob that matched one file too many, a name that asks for another output.
// Each is refused before anything is written and leaves the folder as it was;
// a name that asks for C source gets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "folder_snapshot.h"
#include "manual_lines.h"
#include "run_binary.h"
#include "sheet_text.h"
#if CELLPACK_HAS_PNG
#include "png_writer.h"
#endif
#ifdef __linux__
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

struct Slip {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    int exitStatus;
    std::string err;  // standard error's first line
    bool needsPng;
};

void PrintTo(const Slip& c, std::ostream* os) {
    *os << c.name;
}

// A folder as the slips find it: a BMP and a PNG sheet, two packed files,
// an old C source.
void drawFolder(const ScratchDir& dir) {
    const PixelTable sheet = sheetFromText(workedExampleText());
    writeBinaryFile(dir.file("a.bmp"), encodeBmp(sheet));
    writeBinaryFile(dir.file("s.bmp"), encodeBmp(sheet));
#if CELLPACK_HAS_PNG
    writeBinaryFile(dir.file("a.png"), encodePng(sheet));
    writeBinaryFile(dir.file("s.png"), encodePng(sheet));
#endif
    writeBinaryFile(dir.file("one.bin"), workedExampleFile());
    writeBinaryFile(dir.file("two.bin"), workedExampleFile());
    writeBinaryFile(dir.file("old.c"), {'/', '*', '*', '/', '\n'});
}

class Slips : public ::testing::TestWithParam<Slip> {};

TEST_P(Slips, AreRefusedAndChangeNothing) {
    const Slip& c = GetParam();
    if (c.needsPng && !CELLPACK_HAS_PNG) GTEST_SKIP() << "built without PNG";
    const ScratchDir dir;
    drawFolder(dir);
    const auto before = snapshot(dir.path());
    RunOptions options;
    options.workingDir = dir.path().string();
    const CommandResult run = runProgramWith(c.program, c.args, options);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
    EXPECT_EQ(lineNotInManual(fs::path(c.program).stem().string(), c.err), "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Slips,
    ::testing::Values(
        Slip{"GlobOfTwoSheets",
             CELLPACK_BINARY,
             {"-q", "a.png", "s.png"},
             1,
             "cellpack: 's.png' is a PNG image, not a packed cell file, so cellpack does not "
             "replace it (are SHEET and OUT in the right order?)",
             true},
        Slip{"PathsSwapped",
             CELLPACK_BINARY,
             {"-q", "one.bin", "s.bmp"},
             1,
             "cellpack: 's.bmp' is a BMP image, not a packed cell file, so cellpack does not "
             "replace it (are SHEET and OUT in the right order?)",
             false},
        Slip{"HeaderOverAnImage",
             CELLPACK_BINARY,
             {"-q", "--header=a.bmp", "s.bmp", "out.c"},
             1,
             "cellpack: 'a.bmp' is a BMP image, not a C header, so cellpack does not replace it",
             false},
        Slip{"CSourceOverAnImage",
             CELLPACK_BINARY,
             {"-q", "-f", "c", "s.bmp", "a.bmp"},
             1,
             "cellpack: 'a.bmp' is a BMP image, not a C source, so cellpack does not replace it "
             "(are SHEET and OUT in the right order?)",
             false},
        Slip{"HeaderAsOut",
             CELLPACK_BINARY,
             {"-q", "s.bmp", "icons.h"},
             2,
             "cellpack: OUT 'icons.h' is named like a C header; the header is written beside "
             "the C source with --header=FILE.h (cellpack --header=cells.h SHEET cells.c)",
             false},
        Slip{"GlobOfTwoPackedFiles",
             CELLUNPACK_BINARY,
             {"-q", "one.bin", "two.bin"},
             1,
             "cellunpack: 'two.bin' is not a BMP or PNG image, so cellunpack does not replace it "
             "with a sheet (are PACKED and SHEET in the right order?)",
             false},
        Slip{"SheetOverCSource",
             CELLUNPACK_BINARY,
             {"-q", "one.bin", "old.c"},
             1,
             "cellunpack: 'old.c' is not a BMP or PNG image, so cellunpack does not replace it "
             "with a sheet (are PACKED and SHEET in the right order?)",
             false},
        Slip{"ImageNameItDoesNotWrite",
             CELLUNPACK_BINARY,
             {"-q", "one.bin", "out.gif"},
             2,
             "cellunpack: SHEET 'out.gif' is named like a GIF image, which cellunpack does not "
             "write: name it .png or .bmp",
             false},
        Slip{"SheetGivenAsPacked",
             CELLUNPACK_BINARY,
             {"-q", "s.png", "back.png"},
             1,
             "cellunpack: 's.png' is a PNG image, not a packed cell file: to pack a sheet, run "
             "cellpack",
             true}),
    [](const ::testing::TestParamInfo<Slip>& p) { return std::string(p.param.name); });

// An OUT named .c writes C source, as --format=c does; an explicit format
// wins; the image guard leaves alone the one output allowed to replace an
// image, a sheet over a sheet in cellunpack, and an empty file.
TEST(Slips, NamesThatAskForAnOutputGetIt) {
    const ScratchDir dir;
    drawFolder(dir);
    RunOptions options;
    options.workingDir = dir.path().string();
    ASSERT_EQ(runProgramWith(CELLPACK_BINARY, {"-q", "s.bmp", "icons.c"}, options).exitStatus, 0);
    EXPECT_EQ(readBinaryFile(dir.file("icons.c"))[0], '/');
    ASSERT_EQ(
        runProgramWith(CELLPACK_BINARY, {"-q", "-f", "bin", "s.bmp", "bin.C"}, options).exitStatus,
        0);
    EXPECT_EQ(readBinaryFile(dir.file("bin.C")), workedExampleFile());
    ASSERT_EQ(runProgramWith(CELLUNPACK_BINARY, {"-q", "one.bin", "a.bmp"}, options).exitStatus, 0);
    writeBinaryFile(dir.file("empty.bmp"), {});
    EXPECT_EQ(runProgramWith(CELLUNPACK_BINARY, {"-q", "one.bin", "empty.bmp"}, options).exitStatus,
              0);
}

#ifdef __linux__
// With standard output a terminal, binary data is refused before anything
// is read; C source, which is text, goes there.
TEST(Slips, BinaryDataIsNotWrittenToATerminal) {
    const ScratchDir dir;
    drawFolder(dir);
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int exitStatus;
        const char* start;
    };
    const Case cases[] = {
        {CELLPACK_BINARY,
         {"-q", "s.bmp", "-"},
         1,
         "cellpack: not writing the packed file to a terminal: redirect standard output"},
        {CELLUNPACK_BINARY,
         {"-q", "one.bin", "-"},
         1,
         "cellunpack: not writing the sheet to a terminal: redirect standard output"},
        {CELLPACK_BINARY, {"-q", "-f", "c", "s.bmp", "-"}, 0, "/* Generated by cellpack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        int master = -1;
        const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
            execTool(c.program, c.args);
        }
        std::string shown;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(master, chunk, sizeof chunk);
            if (got <= 0) break;  // EIO once the child has closed the terminal
            shown.append(chunk, static_cast<std::size_t>(got));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(master);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
        const std::size_t start = shown.find(c.start);
        ASSERT_NE(start, std::string::npos) << shown;
        if (c.exitStatus != 0) {
            const std::string line = shown.substr(start, shown.find('\n', start) - start);
            EXPECT_EQ(lineNotInManual(fs::path(c.program).stem().string(), line), "");
        }
    }
}
#endif

}  // namespace
}  // namespace cellpack::testing
