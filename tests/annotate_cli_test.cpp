// SPDX-License-Identifier: MIT
// cellpack --annotate through the built binary: the picture is written
// whenever the sheet could be read, in one step, never over SHEET or
// another output, and OUT then follows its own rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "decode/load_sheet.h"
#include "folder_snapshot.h"
#include "manual_lines.h"
#include "png_writer.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Known bytes that are neither a packed file nor an image, so any write to a file holding them
// shows up as a difference.
const Bytes kOld = {'o', 'l', 'd'};

// One command line with everything it may leave behind. The flags are separate because a failing
// run can still write the picture while old.bin has to stay as it was.
struct AnnotateCase {
    const char* name;
    std::vector<std::string> args;  // in the scratch folder, which holds sheet.bmp and old.bin
    int exitStatus;
    bool pictureWritten;
    bool outWritten;         // old.bin replaced by the packed file
    std::string errorStart;  // the start of standard error's last line, or "" for none
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const AnnotateCase& c, std::ostream* os) {
    *os << c.name;
}

// The table's runs register under Cases/AnnotateRuns, apart from the plain tests below that share
// the name, so the two kinds do not mix fixtures in one suite.
class AnnotateRuns : public ::testing::TestWithParam<AnnotateCase> {};

TEST_P(AnnotateRuns, WriteThePictureAndOnlyWhatTheyMay) {
    if (!CELLPACK_HAS_PNG) GTEST_SKIP() << "built without PNG";
    const AnnotateCase& c = GetParam();
    const ScratchDir dir;
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(sheetFromText(workedExampleText())));
    // A grid of 256 cells, too many for the format.
    std::vector<std::string> wide(5, std::string(513, '-'));
    for (std::size_t x = 0; x < wide[0].size(); x += 2) wide[0][x] = '.';
    wide[0].back() = '.';
    wide[4][0] = '.';
    wide[0][0] = '.';
    for (std::size_t k = 1; k < 5; ++k) wide[k].back() = "3210"[k - 1];
    writeBinaryFile(dir.file("wide.bmp"), encodeBmp(sheetFromText(wide)));
    writeBinaryFile(dir.file("old.bin"), kOld);
    writeBinaryFile(dir.file("old.png"), kOld);
#ifdef _WIN32
    // A symbolic link needs a privilege on Windows.
    if (std::string(c.name) == "OverOutThroughALinkToNothing")
        GTEST_SKIP() << "making a symbolic link needs a privilege on Windows";
#else
    fs::create_symlink("new.bin", dir.file("link.png"));
#endif
    RunOptions options;
    options.workingDir = dir.path().string();
    const CommandResult run = runProgramWith(CELLPACK_BINARY, c.args, options);

    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    const bool pictureThere = fs::exists(dir.file("picture.png"));
    EXPECT_EQ(pictureThere, c.pictureWritten);
    if (pictureThere) {
        const Result<DecodedSheet> picture = loadSheet(StreamPath::input(dir.file("picture.png")));
        EXPECT_TRUE(picture.ok()) << picture.error();
    }
    EXPECT_EQ(readBinaryFile(dir.file("old.bin")) != kOld, c.outWritten);
    const std::string lastLine = run.err.empty() ? "" : [&] {
        const std::size_t end = run.err.size() - 1;
        const std::size_t start = run.err.rfind('\n', end - 1);
        return run.err.substr(start == std::string::npos ? 0 : start + 1);
    }();
    if (c.errorStart.empty()) {
        EXPECT_EQ(run.err.find("cellpack: ") == std::string::npos ||
                      run.err.find("warning") != std::string::npos,
                  true)
            << run.err;
    } else {
        EXPECT_EQ(lastLine.rfind(c.errorStart, 0), 0u) << run.err;
    }
    // No temporary file is left behind by any run.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".cellpack-"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnnotateRuns,
    ::testing::Values(
        AnnotateCase{
            "WithoutOut", {"-q", "--annotate=picture.png", "sheet.bmp"}, 0, true, false, ""},
        AnnotateCase{"BesideOut",
                     {"-q", "--annotate=picture.png", "sheet.bmp", "old.bin"},
                     0,
                     true,
                     true,
                     ""},
        AnnotateCase{"AtAScale",
                     {"-q", "--annotate", "picture.png", "--scale=3", "sheet.bmp", "old.bin"},
                     0,
                     true,
                     true,
                     ""},
        AnnotateCase{"StrictFailure",
                     {"-q", "--strict", "--annotate=picture.png", "sheet.bmp", "old.bin"},
                     1,
                     true,
                     false,
                     "cellpack: not writing 'old.bin': --strict"},
        AnnotateCase{"StrictWithoutOut",
                     {"-q", "--strict", "--annotate=picture.png", "sheet.bmp"},
                     1,
                     true,
                     false,
                     "cellpack: --strict makes every warning a failure"},
        AnnotateCase{"GridTooLarge",
                     {"-q", "--annotate=picture.png", "wide.bmp", "old.bin"},
                     1,
                     true,
                     false,
                     "cellpack: cannot pack 'wide.bmp': 256 cells"},
        AnnotateCase{"NotAPngName",
                     {"-q", "--annotate=picture.bmp", "sheet.bmp"},
                     2,
                     false,
                     false,
                     "Try 'cellpack --help'"},
        AnnotateCase{"ScaleWithoutAnnotate",
                     {"-q", "--scale=2", "sheet.bmp", "old.bin"},
                     2,
                     false,
                     false,
                     "Try 'cellpack --help'"},
        AnnotateCase{"ScaleOutOfRange",
                     {"-q", "--annotate=picture.png", "--scale=33", "sheet.bmp"},
                     2,
                     false,
                     false,
                     "Try 'cellpack --help'"},
        AnnotateCase{
            "OverTheOtherOutput",
            {"-q", "-f", "c", "--header=old.png", "--annotate=old.png", "sheet.bmp", "old.bin"},
            1,
            false,
            false,
            "cellpack: --annotate 'old.png' and --header 'old.png' are the same file"},
        // The link leads to nothing yet: writing both would leave one file.
        AnnotateCase{"OverOutThroughALinkToNothing",
                     {"-q", "--annotate=link.png", "sheet.bmp", "new.bin"},
                     1,
                     false,
                     false,
                     "cellpack: --annotate 'link.png' and OUT 'new.bin' are the same file"},
        AnnotateCase{"COptionsWithoutOut",
                     {"-q", "-f", "c", "--annotate=picture.png", "sheet.bmp"},
                     2,
                     false,
                     false,
                     "Try 'cellpack --help'"}),
    [](const ::testing::TestParamInfo<AnnotateCase>& p) { return std::string(p.param.name); });

// What stands at the picture's path before a run.
enum class Before { Nothing, EarlierPicture, DrawnPng, Bmp, TextFile };

struct OverCase {
    const char* name;
    Before before;
    const char* refusedAs;  // the image format the refusal names, "" when the picture replaces it
};

void PrintTo(const OverCase& c, std::ostream* os) {
    *os << c.name;
}

// The picture replaces nothing, an earlier picture or a file that is no
// image; any other image (one without the picture's mark) is refused before
// the report starts, with or without OUT, and nothing is written.
class AnnotateOver : public ::testing::TestWithParam<std::tuple<OverCase, bool>> {};

TEST_P(AnnotateOver, AFileOnlyWhenItIsAnEarlierPictureOrNoImage) {
    if (!CELLPACK_HAS_PNG) GTEST_SKIP() << "built without PNG";
    const auto& [c, withOut] = GetParam();
    const ScratchDir dir;
    const PixelTable drawing = sheetFromText(workedExampleText());
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(drawing));
    writeBinaryFile(dir.file("cells.bin"), kOld);
    RunOptions options;
    options.workingDir = dir.path().string();
    // What the run draws, to tell a replaced file by.
    const ScratchDir elsewhere;
    ASSERT_EQ(
        runProgramWith(CELLPACK_BINARY,
                       {"-q", "--scale=2", "--annotate=" + elsewhere.file("now.png"), "sheet.bmp"},
                       options)
            .exitStatus,
        0);
    const Bytes now = readBinaryFile(elsewhere.file("now.png"));
    switch (c.before) {
        case Before::Nothing:
            break;
        case Before::EarlierPicture:  // at another scale, so that it differs from the new one
            ASSERT_EQ(
                runProgramWith(CELLPACK_BINARY,
                               {"-q", "--scale=1", "--annotate=icons.png", "sheet.bmp"}, options)
                    .exitStatus,
                0);
            break;
        case Before::DrawnPng:
            writeBinaryFile(dir.file("icons.png"), encodePng(drawing));
            break;
        case Before::Bmp:
            writeBinaryFile(dir.file("icons.png"), encodeBmp(drawing));
            break;
        case Before::TextFile:
            writeBinaryFile(dir.file("icons.png"), {'t', 'o', ' ', 'd', 'r', 'a', 'w', '\n'});
            break;
    }
    const auto before = snapshot(dir.path());
    std::vector<std::string> args = {"--scale=2", "--annotate=icons.png", "sheet.bmp"};
    if (withOut) args.push_back("cells.bin");
    const CommandResult run = runProgramWith(CELLPACK_BINARY, args, options);

    if (*c.refusedAs != '\0') {
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, std::string("cellpack: 'icons.png' is a ") + c.refusedAs +
                               " image that cellpack did not draw, so cellpack does not replace "
                               "it with the picture\n");
        EXPECT_EQ(lineNotInManual("cellpack", run.err), "");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(snapshot(dir.path()) == before) << "a file changed";
    } else {
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_TRUE(readBinaryFile(dir.file("icons.png")) == now);
        EXPECT_EQ(readBinaryFile(dir.file("cells.bin")) != kOld, withOut);
    }
}

constexpr OverCase kOverCases[] = {
    {"Nothing", Before::Nothing, ""},      {"EarlierPicture", Before::EarlierPicture, ""},
    {"DrawnPng", Before::DrawnPng, "PNG"}, {"Bmp", Before::Bmp, "BMP"},
    {"TextFile", Before::TextFile, ""},
};

INSTANTIATE_TEST_SUITE_P(Files, AnnotateOver,
                         ::testing::Combine(::testing::ValuesIn(kOverCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<AnnotateOver::ParamType>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "WithOut" : "WithoutOut");
                         });

// A sheet of the largest width cellpack reads gets its picture too, although
// the frame and the labels make the picture wider than any sheet may be. Its
// one cell is too wide to pack, which is what the picture is there to show.
TEST(AnnotateRuns, TheWidestSheetGetsItsPicture) {
    if (!CELLPACK_HAS_PNG) GTEST_SKIP() << "built without PNG";
    const ScratchDir dir;
    std::vector<std::string> widest(5, std::string(65535, '-'));
    // Marks at x = 0 and x = 65534 enclose one cell 65533 wide, and those at rows 0 and 4 make it
    // 3 high, the size the message below quotes.
    widest[0][0] = widest[0].back() = widest[4][0] = '.';
    for (std::size_t k = 1; k < 5; ++k) widest[k].back() = "3210"[k - 1];
    widest[2][100] = '3';
    writeBinaryFile(dir.file("widest.bmp"), encodeBmp(sheetFromText(widest)));
    RunOptions options;
    options.workingDir = dir.path().string();
    const CommandResult run = runProgramWith(
        CELLPACK_BINARY, {"-q", "--annotate=picture.png", "widest.bmp", "cells.bin"}, options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.rfind("cellpack: cannot pack 'widest.bmp': cells up to 65533 x 3", 0), 0u)
        << run.err;
    EXPECT_FALSE(fs::exists(dir.file("cells.bin")));
    const Bytes picture = readBinaryFile(dir.file("picture.png"));
    // The reads below reach byte 23, so a shorter file must end the test here.
    ASSERT_GE(picture.size(), 24u);
    // PNG stores its integers most significant byte first; the bytes 0, 1, 0, 16 give 65552.
    // Widening before the shift keeps a high top byte out of the sign bit of int.
    const auto bigEndian = [&](std::size_t at) {
        return std::uint32_t{picture[at]} << 24 | std::uint32_t{picture[at + 1]} << 16 |
               std::uint32_t{picture[at + 2]} << 8 | picture[at + 3];
    };
    // Read from the raw header because the picture is wider than loadSheet accepts for a sheet.
    // The 8-byte signature, the chunk length and the chunk type come first, so the width is at 16
    // and the height at 20.
    EXPECT_GT(bigEndian(16), 65535u);  // the width in IHDR
    EXPECT_GT(bigEndian(20), 5u);
}

// The picture replaces its own from the last run, and is never written
// over the sheet.
TEST(AnnotateRuns, ReplacesAnOldPictureButNeverTheSheet) {
    if (!CELLPACK_HAS_PNG) GTEST_SKIP() << "built without PNG";
    const ScratchDir dir;
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(sheetFromText(workedExampleText())));
    RunOptions options;
    options.workingDir = dir.path().string();
    // The order matters: the second run has to find the first run's picture in place, and the
    // width check below expects the one at scale 2.
    for (const char* scale : {"--scale=1", "--scale=2"})
        EXPECT_EQ(
            runProgramWith(CELLPACK_BINARY, {"-q", scale, "--annotate=p.png", "sheet.bmp"}, options)
                .exitStatus,
            0);
    const Result<DecodedSheet> second = loadSheet(StreamPath::input(dir.file("p.png")));
    ASSERT_TRUE(second.ok());
    const Result<DecodedSheet> sheet = loadSheet(StreamPath::input(dir.file("sheet.bmp")));
    // Strictly greater, because the frame and labels add to the doubled sheet.
    EXPECT_GT(second->bitmap.width, 2 * sheet->bitmap.width);

    const Bytes before = readBinaryFile(dir.file("sheet.bmp"));
    // --annotate takes only names ending in .png, so the sheet needs such a name before the two
    // can be the same file. The content is still a BMP.
    fs::copy_file(dir.file("sheet.bmp"), dir.file("sheet.png"));
    const CommandResult over =
        runProgramWith(CELLPACK_BINARY, {"-q", "--annotate=sheet.png", "sheet.png"}, options);
    EXPECT_EQ(over.exitStatus, 1);
    // Compared as a whole, so any further line on standard error fails the test too.
    EXPECT_EQ(over.err,
              "cellpack: SHEET 'sheet.png' and --annotate 'sheet.png' are the same file; packing "
              "would overwrite the sheet\n");
    EXPECT_EQ(readBinaryFile(dir.file("sheet.png")), before);
}

// The README shows pictures that cellpack makes of the bundled examples;
// they must stay what cellpack makes of them (compared pixel by pixel, so
// another zlib may compress them differently).
TEST(AnnotateRuns, TheReadmePicturesAreCurrent) {
    if (!CELLPACK_HAS_PNG) GTEST_SKIP() << "built without PNG";
    struct Picture {
        const char* sheet;
        const char* scale;
        const char* picture;
    };
    // The parent of the examples folder is the source root. The macro must not end in a slash, or
    // parent_path would return the examples folder itself.
    const fs::path source = fs::path(CELLPACK_EXAMPLES_DIR).parent_path();
    for (const Picture& p :
         {Picture{"examples/mistakes.bmp", "8", "mistakes-annotated.png"},
          Picture{"examples/worked-example.bmp", "24", "worked-example-annotated.png"}}) {
        SCOPED_TRACE(p.picture);
        const ScratchDir dir;
        RunOptions options;
        // The sheet names in the table are relative to the source root, while the new picture goes
        // to the scratch folder, so the committed one is not touched.
        options.workingDir = source.string();
        const CommandResult run = runProgramWith(
            CELLPACK_BINARY,
            {"-q", std::string("--scale=") + p.scale, "--annotate=" + dir.file("now.png"), p.sheet},
            options);
        // A fatal failure leaves the whole test, so a failed first picture means the second is not
        // compared.
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const Result<DecodedSheet> now = loadSheet(StreamPath::input(dir.file("now.png")));
        const fs::path committed = source / "docs" / "images" / p.picture;
        const Result<DecodedSheet> shown = loadSheet(StreamPath::input(committed.string()));
        ASSERT_TRUE(now.ok() && shown.ok()) << shown.error();
        EXPECT_EQ(now->bitmap.width, shown->bitmap.width);
        EXPECT_EQ(now->bitmap.height, shown->bitmap.height);
        // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers;
        // the message gives the command that makes the picture anew instead.
        EXPECT_TRUE(now->bitmap.pixels == shown->bitmap.pixels)
            << "rebuild it: cellpack -q --scale=" << p.scale << " --annotate=docs/images/"
            << p.picture << " " << p.sheet;
    }
}

}  // namespace
}  // namespace cellpack::testing
