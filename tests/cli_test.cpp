// SPDX-License-Identifier: MIT
// The command lines of both tools, run through the built binaries: for every
// case its exit status, what reaches standard output and standard error, and
// the folder before and after, so a refusal is seen to leave every file as
// it was and a success to write exactly the files it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "bmp_writer.h"
#include "cli/pack_options.h"
#include "cli/unpack.h"
#include "cli/unpack_options.h"
#include "decode/load_sheet.h"
#include "encode/packed/pack_sheet.h"
#include "folder_snapshot.h"
#include "manual_lines.h"
#include "report/report.h"
#include "run_binary.h"
#include "sheet_text.h"
#include "unpack/rebuilt_drawing.h"
#include "unpack/rebuilt_model.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// What cells.bin holds before each run. A refused run must leave these bytes, and a successful one
// must replace all of them.
const Bytes kOldContent = {'o', 'l', 'd', '\n'};

// Built from the two iterators, so zero bytes inside the data are kept and do not end the string.
std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Sheets with something odd about them, each giving one warning.
const std::vector<std::string> kCleanSheet = singleCellSheet({"3210", "0..3"});
// In these texts '.' is the separator colour and the last column is the key, read downwards as
// separator, code 3, 2, 1, 0. Marks in row 0 bound the columns of cells and marks in column 0 the
// rows. Here row 0 has no '.' but the key's own.
const std::vector<std::string> kNoColumnMarks = {"-----.", ".----3", "-----2", "-----1", ".----0"};
// Row 0 has its marks at 1 and 4, but column 0 holds no '.', so there are columns and no rows.
const std::vector<std::string> kNoRowMarks = {"-.--.-.", "----.-3", "----.-2", "----.-1",
                                              "----.-0"};
// Three rows give the key its separator, code 3 and code 2; the places of code 1 and code 0 would
// be rows 3 and 4, below the image.
const std::vector<std::string> kShortKey = {".--.", "-..3", ".--2"};
// The key's places for code 2 and code 1 hold the same shade, and the higher code wins.
const std::vector<std::string> kEqualCodes = {".---.", "-...3", "-...2", "-...2", ".---0"};
// The key starts with two '.', so code 3 has the separator's colour and the '.' between the two 2s
// packs as code 3.
const std::vector<std::string> kSeparatorIsCode3 = {".---.", "-2.2.", "-2222", "-...1", ".---0"};
// Marks at columns 0, 4 and 8 bound two cells, over columns 1 to 3 and 5 to 7. The '?' at (1, 1)
// and the '-' at (3, 1) fall in the first cell and the '?' at (7, 2) in the second, which makes
// the 3 pixels in 2 cells of the expected warning. A '-' outside the cells is not counted.
const std::vector<std::string> kOffKeyInTwoCells = {".---.---.", "-?.-.2..3", "-......?2",
                                                    "-.......1", ".-------0"};

// The clean sheet as a plain 32-bit BMP whose fourth bytes are all 0xA5
// but one, which is 0: an alpha channel with transparent and opaque pixels.
Bytes mixedAlphaBmp() {
    BmpOptions options;
    options.bitsPerPixel = 32;
    Bytes file = encodeBmp(sheetFromText(kCleanSheet), options);
    // A pixel takes four bytes here, so offset 3 is the fourth byte of the first stored pixel. Its
    // colour bytes stay as they were, which is why the case expects the clean sheet's packed
    // bytes.
    file[pixelDataOffset(file) + 3] = 0;
    return file;
}

// The bytes a text stream changes on Windows: CR LF read as LF, Ctrl-Z read
// as the end, LF written as CR LF. Data through standard input and output
// holds them to show it passes untranslated.
const Bytes kTextControls = {'\r', '\n', 0x1A};

// The clean sheet with kTextControls in unused bytes before its pixels.
Bytes cleanBmpWithTextControls() {
    BmpOptions options;
    // The gap has to be exactly as long as the bytes copied into it below; with a shorter one the
    // copy would overwrite the headers.
    options.gapBytes = static_cast<std::uint32_t>(kTextControls.size());
    Bytes file = encodeBmp(sheetFromText(kCleanSheet), options);
    // The pixel offset is read back from the finished file, gap included, so the copy ends right
    // where the pixels begin.
    std::copy(kTextControls.begin(), kTextControls.end(),
              file.begin() + pixelDataOffset(file) - std::ssize(kTextControls));
    return file;
}

// A sheet packed in this process, for the expected report and bytes.
struct Packed {
    // The lines before this point name the two paths and come from the tool, so reportFor adds
    // them.
    std::string report;  // from "counting columns" on
    Bytes bytes;
};

// Packs through the library and collects the report in a string. The cases that use it check that
// the tool passes on the same bytes and report; they do not judge the packing itself.
Packed packText(const std::vector<std::string>& text) {
    Packed packed;
    Console console = Console::toString(&packed.report);
    ConsoleReport progress(console);
    const PackedSheet sheet = packSheet(bitmapOf(text), progress);
    packed.bytes.assign(sheet.bytes().begin(), sheet.bytes().end());
    return packed;
}

// The same, read with --nearest.
Packed packNearest(const std::vector<std::string>& text) {
    Packed packed;
    Console console = Console::toString(&packed.report);
    ConsoleReport progress(console);
    Bitmap bitmap = bitmapOf(text);
    // The true in SheetReading is what the --nearest option stands for on the command line; the
    // report can differ too, since the preview shows the snapped code.
    const PackedSheet sheet = packSheet(bitmap, progress, SheetReading{true});
    packed.bytes.assign(sheet.bytes().begin(), sheet.bytes().end());
    return packed;
}

// The tool prints both paths as they were typed, then the line about the bitmap, and only then
// what packSheet reports. A sheet that cannot be loaded stops after these three lines, as
// AsepriteSheet expects.
std::string reportFor(const std::string& sheet, const std::string& out, const Packed& packed) {
    return sheet + "\n" + out + "\nCreating Main Bitmap\n" + packed.report;
}

// The worked example's report for other paths than sheet.bmp and cells.bin.
std::string workedReportFor(const std::string& sheet, const std::string& out) {
    const std::string report = workedExampleReport();
    // Everything before this text is the two path lines, which are replaced. The text must be in
    // the report: if it were not, find would return npos and substr would throw.
    const std::size_t afterPaths = report.find("Creating Main Bitmap");
    return sheet + "\n" + out + "\n" + report.substr(afterPaths);
}

// The whole of standard error for a usage error: the problem, the usage text and the hint. It goes
// with exit status 2 and an empty standard output.
std::string packUsage(const std::string& problem) {
    return "cellpack: " + problem + "\n" + kPackUsage +
           "\nTry 'cellpack --help' for more information.\n";
}

// The same layout as packUsage with the other tool's name and usage text, so a change of layout
// has to be made in both.
std::string unpackUsage(const std::string& problem) {
    return "cellunpack: " + problem + "\n" + kUnpackUsage +
           "\nTry 'cellunpack --help' for more information.\n";
}

// The callers put the quotes around a path themselves, because a stream is named without them, as
// (standard input).
std::string sameFile(const std::string& sheet, const std::string& out) {
    return "cellpack: SHEET " + sheet + " and OUT " + out +
           " are the same file; packing would overwrite the sheet\n";
}

// Follows the warnings on standard error. The sheet has been packed and reported by then, and only
// the writing is refused.
std::string strictRefusal(const std::string& out) {
    return "cellpack: not writing '" + out + "': --strict makes every warning a failure\n";
}

// cellunpack's listing and sheet for a packed file, made in this process.
std::string blocksOf(const Bytes& packed) {
    CellFile file;
    // The result is not looked at, so packed must be a file that the reader accepts; the callers
    // pass the worked example.
    cellFileOpen(&file, packed.data(), packed.size());
    std::string blocks;
    Console console = Console::toString(&blocks);
    ConsoleReport listing(console);
    const SheetPlan plan = planSheet(file, defaultColumns(file.cellCount));
    // The default key colours are used, so the listing fits runs without --colours. It does not
    // depend on the column count: UnpackColumns expects this same text for 4 columns.
    reportPackedCells(file, rebuiltModel(file, plan, KeyColours{}), listing);
    return blocks;
}

// Passing 0 for columns gives the sheet that cellunpack writes when COLUMNS is left out. The
// packed bytes must be a file the reader accepts.
Bytes sheetOf(const Bytes& packed, std::int32_t columns) {
    CellFile file;
    cellFileOpen(&file, packed.data(), packed.size());
    return drawSheet(file, planSheet(file, columns));
}

Bytes blankFile(std::uint8_t count, std::uint8_t width, std::uint8_t height) {
    // Four header bytes and then four zero bytes for each cell's empty record, so 6 cells take 4 +
    // 24 = 28 bytes. The parentheses matter: braces would make a vector of two elements.
    Bytes bytes(4 + 4 * std::size_t{count}, 0);
    bytes[0] = 2;
    bytes[1] = count;
    bytes[2] = width;
    bytes[3] = height;
    return bytes;
}

// A packed file whose header is 02 0D 0A 1A: kTextControls.
Bytes blankFileWithTextControls() {
    // Read as a header these three bytes are 13 cells, 10 wide and 26 high, so the file is 4 + 52
    // = 56 bytes long and still a valid one.
    return blankFile(kTextControls[0], kTextControls[1], kTextControls[2]);
}

// Every case runs in a fresh copy of this folder.
void prepareFolder(const ScratchDir& dir) {
    // The worked example carries one off-key pixel and so gives a warning; the clean sheet next to
    // it gives none, which is what the --strict cases need.
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(sheetFromText(workedExampleText())));
    writeBinaryFile(dir.file("clean.bmp"), encodeBmp(sheetFromText(kCleanSheet)));
    // Two sheets whose names look like options, one reached after a double dash and the other
    // through ./ in front.
    writeBinaryFile(dir.file("-odd.bmp"), encodeBmp(sheetFromText(kCleanSheet)));
    writeBinaryFile(dir.file("--help"), encodeBmp(sheetFromText(kCleanSheet)));
    // Already there, so that a success has to replace a file and a refusal can be seen to keep it.
    writeBinaryFile(dir.file("cells.bin"), kOldContent);
    writeBinaryFile(dir.file("packed.bin"), workedExampleFile());
    writeBinaryFile(dir.file("empty"), Bytes{});
    // Both names lead to one file although the paths have nothing in common, so comparing paths
    // cannot find that they are the same.
    fs::create_hard_link(dir.file("sheet.bmp"), dir.file("hard.bmp"));
#ifndef _WIN32
    // Making a symbolic link needs a privilege on Windows; the cases that
    // use these links skip there.
    fs::create_symlink("sheet.bmp", dir.file("link.bmp"));
    // The target is relative to the folder of the link, so it holds in whichever scratch folder
    // this is.
    fs::create_symlink("packed.bin", dir.file("packed-link.bin"));
#endif
    // From here on each odd sheet gets a file of its own; the names are part of the expected
    // warnings, so both have to change together.
    writeBinaryFile(dir.file("nocols.bmp"), encodeBmp(sheetFromText(kNoColumnMarks)));
    writeBinaryFile(dir.file("norows.bmp"), encodeBmp(sheetFromText(kNoRowMarks)));
    writeBinaryFile(dir.file("short.bmp"), encodeBmp(sheetFromText(kShortKey)));
    writeBinaryFile(dir.file("equal.bmp"), encodeBmp(sheetFromText(kEqualCodes)));
    writeBinaryFile(dir.file("sepcode.bmp"), encodeBmp(sheetFromText(kSeparatorIsCode3)));
    writeBinaryFile(dir.file("off-key.bmp"), encodeBmp(sheetFromText(kOffKeyInTwoCells)));
    writeBinaryFile(dir.file("alpha.bmp"), mixedAlphaBmp());
    writeBinaryFile(dir.file("controls.bmp"), cleanBmpWithTextControls());
    // Given as standard input to cellunpack. Its header holds CR, LF and Ctrl-Z in that order, so
    // a stream opened as text on Windows would change or cut it.
    writeBinaryFile(dir.file("controls.bin"), blankFileWithTextControls());
    // The way back: packing this sheet must give exactly the bytes of controls.bin, which then go
    // out through standard output.
    writeBinaryFile(dir.file("controls-blank.bmp"), sheetOf(blankFileWithTextControls(), 0));
    // The first bytes of an Aseprite file: its size, then its magic number.
    writeBinaryFile(dir.file("sprite.aseprite"), {0x80, 0x02, 0x00, 0x00, 0xE0, 0xA5, 0x01, 0x00,
                                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
}

struct CliCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and hold
    // just letters and digits.
    std::string name;
    std::string program;
    // Paths are relative to the scratch folder, which is the working folder of the run, so
    // messages can quote them exactly as typed.
    std::vector<std::string> args;
    std::string stdinFile;       // a file of the folder as standard input
    std::string appendStdoutTo;  // standard output appended to this file, not captured
    // 0 for success, 1 for a refusal or failure while working and 2 for a wrong command line. The
    // test treats 2 differently: its messages are not looked up in the manual.
    int exitStatus = 0;
    std::string out;
    std::string err;
    // Keyed by name within the folder, with the full content expected afterwards. A file that
    // changes without being listed here fails the case, so an empty map says that the run leaves
    // the folder alone.
    std::map<std::string, Bytes> written;  // files the run creates or replaces
    bool dataOnStdout = false;             // `out` is binary data, compared byte for byte
    std::string notOnWindows;              // why the case cannot run on Windows, if it cannot
};

// Keeps a failing case's message to its name; without it GoogleTest would print the struct's raw
// bytes.
void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}

// Describes a run of cellpack with no redirection. Leave written out for a run that must change
// nothing.
CliCase packCase(std::string name, std::vector<std::string> args, int exitStatus, std::string out,
                 std::string err, std::map<std::string, Bytes> written = {}) {
    // The values follow the order of the members of CliCase, so a member added or moved there must
    // be matched here and in unpackCase. The two empty strings are stdinFile and appendStdoutTo,
    // and the last two values are dataOnStdout and notOnWindows.
    return {std::move(name), CELLPACK_BINARY, std::move(args),    "",    "", exitStatus,
            std::move(out),  std::move(err),  std::move(written), false, ""};
}

// The counterpart of packCase for the other binary, with the same order of values.
CliCase unpackCase(std::string name, std::vector<std::string> args, int exitStatus, std::string out,
                   std::string err, std::map<std::string, Bytes> written = {}) {
    return {std::move(name), CELLUNPACK_BINARY, std::move(args),    "",    "", exitStatus,
            std::move(out),  std::move(err),    std::move(written), false, ""};
}

// Takes the case by value and hands it back, as the helpers below do, so they can be nested:
// withDataOnStdout(withStdin(packCase(...), "clean.bmp")) describes a run from stream to stream.
CliCase withStdin(CliCase c, std::string file) {
    c.stdinFile = std::move(file);
    return c;
}

// The output goes to the file and not to the test, so the case's own out stays empty. Appending
// matters when the file is the sheet: opening it with truncation would empty it before the tool
// could refuse.
CliCase appendingStdoutTo(CliCase c, std::string file) {
    c.appendStdoutTo = std::move(file);
    return c;
}

// Standard output carries data: on Windows it must arrive untranslated, so
// it is compared as the bytes written, not as text.
CliCase withDataOnStdout(CliCase c) {
    // Makes the test compare rawOut in place of out.
    c.dataOnStdout = true;
    return c;
}

// The reason is shown as the skip message, and a text that is not empty is itself the sign to
// skip.
CliCase notOnWindows(CliCase c, std::string why) {
    c.notOnWindows = std::move(why);
    return c;
}

const char* const kNoSymbolicLinks = "making a symbolic link needs a privilege on Windows";

// A device that is always full: Linux's /dev/full, which Wine shows on its
// drive Z: (the Linux root). Windows itself has none.
#ifdef _WIN32
const char* const kFullDevice = "Z:\\dev\\full";
#else
// Opening it succeeds and each write fails for lack of space, which lets the cases see a failure
// that shows up only while writing. The test uses this path as it stands and does not look for it
// in the scratch folder.
const char* const kFullDevice = "/dev/full";
#endif

// The table for cellpack. Expected reports and bytes are computed here, once for the whole table,
// and shared by the cases.
std::vector<CliCase> packCases() {
    const std::string warning = workedExampleWarning();
    const Bytes worked = workedExampleFile();
    // Serves for each way of feeding in the clean sheet, be it another name, standard input, added
    // alpha or gap bytes, because none of these may change the packed bytes.
    const Packed clean = packText(kCleanSheet);
    const Packed nearest = packNearest(workedExampleText());
    // The same text as strictRefusal("cells.bin").
    const std::string quietStrict =
        "cellpack: not writing 'cells.bin': --strict makes every "
        "warning a failure\n";
    // With -q the report goes away but warnings stay. When OUT is "-" the data takes standard
    // output and the report moves to standard error, ahead of the warnings. --strict counts only
    // warnings that --allow does not name: the worked example passes with off-key allowed and
    // fails with bmp-alpha and no-key allowed. A case that must not write has no written map, so
    // cells.bin has to keep its old content. The expected messages are also looked up in the
    // manual page, so a reworded one must be changed there as well.
    return {
        packCase("Plain", {"sheet.bmp", "cells.bin"}, 0, workedExampleReport(), warning,
                 {{"cells.bin", worked}}),
        // SHEET and OUT one file: refused before the report starts.
        packCase("SameName", {"sheet.bmp", "sheet.bmp"}, 1, "",
                 sameFile("'sheet.bmp'", "'sheet.bmp'")),
        packCase("SameThroughDotSlash", {"sheet.bmp", "./sheet.bmp"}, 1, "",
                 sameFile("'sheet.bmp'", "'./sheet.bmp'")),
        notOnWindows(packCase("SameThroughSymbolicLink", {"sheet.bmp", "link.bmp"}, 1, "",
                              sameFile("'sheet.bmp'", "'link.bmp'")),
                     kNoSymbolicLinks),
        packCase("SameThroughHardLink", {"hard.bmp", "sheet.bmp"}, 1, "",
                 sameFile("'hard.bmp'", "'sheet.bmp'")),
        withStdin(packCase("StandardInputIsOut", {"-", "sheet.bmp"}, 1, "",
                           sameFile("(standard input)", "'sheet.bmp'")),
                  "sheet.bmp"),
        appendingStdoutTo(packCase("StandardOutputIsSheet", {"sheet.bmp", "-"}, 1, "",
                                   sameFile("'sheet.bmp'", "(standard output)")),
                          "sheet.bmp"),
        // The command line itself.
        packCase("ThirdPath", {"sheet.bmp", "clean.bmp", "cells.bin"}, 2, "",
                 packUsage("expected 2 paths, SHEET and OUT, but got 3")),
        packCase("UnknownOption", {"--frobnicate", "sheet.bmp", "cells.bin"}, 2, "",
                 packUsage("unknown option '--frobnicate'")),
        packCase("MistypedOption", {"--stirct", "sheet.bmp", "cells.bin"}, 2, "",
                 packUsage("unknown option '--stirct'; did you mean '--strict'?")),
        packCase("MistypedOptionWithValue", {"--anotate=x.png", "sheet.bmp"}, 2, "",
                 packUsage("unknown option '--anotate'; did you mean '--annotate'?")),
        packCase("Quiet", {"-q", "sheet.bmp", "cells.bin"}, 0, "", warning,
                 {{"cells.bin", worked}}),
        packCase("QuietAfterThePaths", {"sheet.bmp", "cells.bin", "--quiet"}, 0, "", warning,
                 {{"cells.bin", worked}}),
        packCase("StrictWithAWarning", {"--strict", "sheet.bmp", "cells.bin"}, 1,
                 workedExampleReport(), warning + strictRefusal("cells.bin")),
        packCase("StrictOnACleanSheet", {"--strict", "clean.bmp", "cells.bin"}, 0,
                 reportFor("clean.bmp", "cells.bin", clean), "", {{"cells.bin", clean.bytes}}),
        // A sheet whose only warning is allowed passes --strict; another
        // kind still fails it.
        packCase("StrictWithTheWarningAllowed",
                 {"--strict", "--allow=off-key", "sheet.bmp", "cells.bin"}, 0,
                 workedExampleReport(), "", {{"cells.bin", worked}}),
        packCase("StrictWithAnotherKindAllowed",
                 {"--strict", "--allow=bmp-alpha,no-key", "sheet.bmp", "cells.bin"}, 1,
                 workedExampleReport(), warning + strictRefusal("cells.bin")),
        packCase("UnknownWarningKind", {"--allow=off-keys", "sheet.bmp", "cells.bin"}, 2, "",
                 packUsage("--allow: 'off-keys' is no kind of warning; the kinds are "
                           "decoder-note, bmp-alpha, missing-glyphs, no-unicode-map, short-key, "
                           "equal-key-colours, "
                           "no-column-marks, no-row-marks, off-key, snapped, no-key, "
                           "misplaced-key, marks-everywhere, marks-side-by-side, missing-mark, "
                           "near-shades, ink-outside-cells, degenerate-grid, scaled-sheet, "
                           "lossy-sheet and key-out-of-order")),
        // The red pixel packs as code 2, its nearest, and the preview
        // shows it so; one line says so, in place of the off-key one.
        packCase("NearestSnapsTheRedPixel", {"--nearest", "sheet.bmp", "cells.bin"}, 0,
                 reportFor("sheet.bmp", "cells.bin", nearest),
                 "cellpack: warning: 1 pixel of 'sheet.bmp' of none of the five key colours "
                 "was snapped to the nearest key colour by --nearest (at (4, 3)): 1 to code 2\n",
                 {{"cells.bin", nearest.bytes}}),
        packCase("NearestUnderStrict", {"-q", "--strict", "--nearest", "sheet.bmp", "cells.bin"}, 1,
                 "",
                 "cellpack: warning: 1 pixel of 'sheet.bmp' of none of the five key colours "
                 "was snapped to the nearest key colour by --nearest (at (4, 3)): 1 to code 2\n" +
                     strictRefusal("cells.bin")),
        packCase("NearestWithItsWarningAllowed",
                 {"-q", "--strict", "--nearest", "--allow=snapped", "sheet.bmp", "cells.bin"}, 0,
                 "", "", {{"cells.bin", nearest.bytes}}),
        withStdin(packCase("SheetFromStandardInput", {"-", "cells.bin"}, 0,
                           workedReportFor("-", "cells.bin"), workedExampleWarning("-"),
                           {{"cells.bin", worked}}),
                  "sheet.bmp"),
        // Messages name a sheet read from standard input as such, not as '-'.
        withStdin(packCase("EmptySheetFromStandardInput", {"-q", "-", "cells.bin"}, 1, "",
                           "cellpack: cannot load sheet (standard input): the file is empty\n"),
                  "empty"),
        packCase(
            "AsepriteSheet", {"sprite.aseprite", "cells.bin"}, 1,
            "sprite.aseprite\ncells.bin\nCreating Main Bitmap\n",
            std::string("cellpack: cannot load sheet 'sprite.aseprite': an Aseprite file, "
                        "not a sheet cellpack can read (") +
                (CELLPACK_HAS_PNG ? "cellpack reads BMP and PNG" : "this cellpack reads BMP only") +
                "): export or convert it\n"),
        // The data alone on standard output, the report on standard error.
        withDataOnStdout(packCase("PackedFileToStandardOutput", {"sheet.bmp", "-"}, 0,
                                  std::string(worked.begin(), worked.end()),
                                  workedReportFor("sheet.bmp", "-") + warning)),
        withDataOnStdout(
            withStdin(packCase("StandardInputToStandardOutput", {"-q", "-", "-"}, 0,
                               std::string(clean.bytes.begin(), clean.bytes.end()), ""),
                      "clean.bmp")),
        // Data holding CR LF and Ctrl-Z passes both ways untranslated.
        withStdin(packCase("TextControlsFromStandardInput", {"-q", "-", "cells.bin"}, 0, "", "",
                           {{"cells.bin", clean.bytes}}),
                  "controls.bmp"),
        withDataOnStdout(packCase("TextControlsToStandardOutput", {"-q", "controls-blank.bmp", "-"},
                                  0, textOf(blankFileWithTextControls()), "")),
        appendingStdoutTo(packCase("StandardOutputFull", {"-q", "sheet.bmp", "-"}, 1, "",
                                   warning +
                                       "cellpack: cannot write the packed file to standard "
                                       "output: " +
                                       systemText(SystemFailure::DiskFull) + "\n"),
                          kFullDevice),
        appendingStdoutTo(
            packCase("CSourceToFullStandardOutput", {"-q", "-f", "c", "clean.bmp", "-"}, 1, "",
                     "cellpack: cannot write the C source to standard output: " +
                         systemText(SystemFailure::DiskFull) + "\n"),
            kFullDevice),
        // Paths that look like options.
        packCase("PathAfterDoubleDash", {"-q", "--", "-odd.bmp", "out.bin"}, 0, "", "",
                 {{"out.bin", clean.bytes}}),
        packCase("SheetNamedHelpAsDotSlash", {"-q", "./--help", "cells.bin"}, 0, "", "",
                 {{"cells.bin", clean.bytes}}),
        packCase("FileNamedDashAsDotSlash", {"-q", "clean.bmp", "./-"}, 0, "", "",
                 {{"-", clean.bytes}}),
        // One warning each; the file is the same as without it.
        packCase("NoColumnMarks", {"-q", "nocols.bmp", "cells.bin"}, 0, "",
                 "cellpack: warning: row 0 of 'nocols.bmp' holds no pixel of the separator "
                 "colour besides the key's own, so the sheet has no cell columns\n",
                 {{"cells.bin", packText(kNoColumnMarks).bytes}}),
        packCase("NoRowMarks", {"-q", "norows.bmp", "cells.bin"}, 0, "",
                 "cellpack: warning: column 0 of 'norows.bmp' holds no pixel of the separator "
                 "colour, so the sheet has no cell rows\n",
                 {{"cells.bin", packText(kNoRowMarks).bytes}}),
        packCase("ShortKey", {"-q", "short.bmp", "cells.bin"}, 0, "",
                 "cellpack: warning: 'short.bmp' is 3 pixels high, less than the 5 pixels of "
                 "its key, so the key colours of code 1 and code 0 are read from outside the "
                 "image and match no pixel\n",
                 {{"cells.bin", packText(kShortKey).bytes}}),
        packCase("EqualCodeColours", {"-q", "equal.bmp", "cells.bin"}, 0, "",
                 "cellpack: warning: in the key of 'equal.bmp', code 2 and code 1 are both "
                 "#808080, so code 1 is never used\n",
                 {{"cells.bin", packText(kEqualCodes).bytes}}),
        packCase("SeparatorEqualsACode", {"-q", "sepcode.bmp", "cells.bin"}, 0, "",
                 "cellpack: warning: in the key of 'sepcode.bmp', the separator and code 3 are "
                 "both #FF00FF, so holes in a box pack as code 3 instead of code 0\n",
                 {{"cells.bin", packText(kSeparatorIsCode3).bytes}}),
        packCase("PixelsOfNoKeyColour", {"-q", "off-key.bmp", "cells.bin"}, 0, "",
                 "cellpack: warning: 3 pixels in 2 cells of 'off-key.bmp' are of none of the "
                 "five key colours (the first at (1, 1) on the sheet, cell #0 at (0, 0)); most "
                 "common: #FF0000 (2 pixels, nearest code 2 #808080), #0000FF (1, nearest code 2 "
                 "#808080), of 2 different colours; they pack as code 0 and show as X\n",
                 {{"cells.bin", packText(kOffKeyInTwoCells).bytes}}),
        packCase("BmpAlphaIgnored", {"-q", "alpha.bmp", "cells.bin"}, 0, "",
                 "cellpack: warning: 'alpha.bmp' is a BMP whose alpha channel holds both "
                 "transparent and opaque pixels; BMP alpha is ignored, so transparent pixels "
                 "count as the colour stored under them (save the sheet as PNG to use "
                 "transparency)\n",
                 {{"cells.bin", clean.bytes}}),
        packCase("StrictNoColumnMarks", {"--strict", "-q", "nocols.bmp", "cells.bin"}, 1, "",
                 "cellpack: warning: row 0 of 'nocols.bmp' holds no pixel of the separator "
                 "colour besides the key's own, so the sheet has no cell columns\n" +
                     quietStrict),
        packCase("StrictBmpAlpha", {"-q", "--strict", "alpha.bmp", "cells.bin"}, 1, "",
                 "cellpack: warning: 'alpha.bmp' is a BMP whose alpha channel holds both "
                 "transparent and opaque pixels; BMP alpha is ignored, so transparent pixels "
                 "count as the colour stored under them (save the sheet as PNG to use "
                 "transparency)\n" +
                     quietStrict),
    };
}

std::vector<CliCase> unpackCases() {
    const Bytes worked = workedExampleFile();
    const std::string blocks = blocksOf(worked);
    // Printed only when PACKED stands alone; with a SHEET the listing starts directly with the
    // blocks.
    const std::string counts = "4 cells\n5 is the max height\n6 is the max width\n";
    const Bytes sheet = sheetOf(worked, 0);
    // A string that hides the function sameFile inside this function. The case adds the front of
    // the message, since here the paths are called PACKED and SHEET.
    const std::string sameFile = " are the same file; unpacking would overwrite the packed file\n";
    // Matches the arguments 6 8 9 of the --blank cases.
    const Bytes blank = blankFile(6, 8, 9);
    // The blank sheet cases show how the suggested counts are found: the multiples of COLUMNS just
    // below and above COUNT, as far as they lie in 1 to 255. For 95 cells and 16 columns these are
    // 80 and 96. For 250 the upper one would be 256, so only 240 is named; for 1 cell in 3 columns
    // the lower one would be 0, so only 3 is. For 256 columns neither exists and the message says
    // so. A successful --blank run prints nothing, even without -q.
    return {
        unpackCase("UnpackPlain", {"packed.bin", "out.bmp"}, 0, blocks, "", {{"out.bmp", sheet}}),
        unpackCase("UnpackSameName", {"packed.bin", "packed.bin"}, 1, "",
                   "cellunpack: PACKED 'packed.bin' and SHEET 'packed.bin'" + sameFile),
        notOnWindows(
            unpackCase("UnpackSameThroughLink", {"packed-link.bin", "packed.bin"}, 1, "",
                       "cellunpack: PACKED 'packed-link.bin' and SHEET 'packed.bin'" + sameFile),
            kNoSymbolicLinks),
        withStdin(
            unpackCase("UnpackStandardInputIsSheet", {"-", "packed.bin"}, 1, "",
                       "cellunpack: PACKED (standard input) and SHEET 'packed.bin'" + sameFile),
            "packed.bin"),
        unpackCase("UnpackAseprite", {"sprite.aseprite", "out.bmp"}, 1, "",
                   "cellunpack: 'sprite.aseprite' is an Aseprite image, not a packed cell file: "
                   "to pack a sheet, run cellpack\n"),
        unpackCase("UnpackOverAseprite", {"packed.bin", "sprite.aseprite"}, 1, "",
                   "cellunpack: 'sprite.aseprite' is an Aseprite image, not a BMP or PNG, so "
                   "cellunpack does not replace it with a sheet (are PACKED and SHEET in the "
                   "right order?)\n"),
        unpackCase("UnpackQuiet", {"-q", "packed.bin", "out.bmp"}, 0, "", "", {{"out.bmp", sheet}}),
        unpackCase("UnpackColumns", {"packed.bin", "out.bmp", "4"}, 0, blocks, "",
                   {{"out.bmp", sheetOf(worked, 4)}}),
        // PACKED alone: the header's counts and every cell's block, nothing
        // written; with -q only the check that it is a packed cell file.
        unpackCase("UnpackPackedAlone", {"packed.bin"}, 0, counts + blocks, ""),
        withStdin(unpackCase("UnpackPackedAloneFromStandardInput", {"-"}, 0, counts + blocks, ""),
                  "packed.bin"),
        unpackCase("UnpackPackedAloneQuiet", {"-q", "packed.bin"}, 0, "", ""),
        unpackCase("UnpackPackedAloneNotPacked", {"-q", "empty"}, 1, "",
                   "cellunpack: 'empty' is not a packed cell file: the file is 0 bytes long, "
                   "shorter than the 4-byte header\n"),
        unpackCase("UnpackPackedAloneImage", {"sheet.bmp"}, 1, "",
                   "cellunpack: 'sheet.bmp' is a BMP image, not a packed cell file: to pack a "
                   "sheet, run cellpack\n"),
        unpackCase("UnpackPackedAloneWithColours",
                   {"--colours=#000000,#111111,#222222,#333333,#444444", "packed.bin"}, 2, "",
                   unpackUsage("--colours needs SHEET")),
        unpackCase("UnpackNothing", {"-q"}, 2, "", unpackUsage("missing PACKED")),
        withDataOnStdout(unpackCase("UnpackSheetToStandardOutput", {"packed.bin", "-"}, 0,
                                    std::string(sheet.begin(), sheet.end()), blocks)),
        withStdin(unpackCase("UnpackEmptyFromStandardInput", {"-q", "-", "out.bmp"}, 1, "",
                             "cellunpack: (standard input) is not a packed cell file: the file "
                             "is 0 bytes long, shorter than the 4-byte header\n"),
                  "empty"),
        withStdin(unpackCase("UnpackFromStandardInput", {"-", "out.bmp"}, 0, blocks, "",
                             {{"out.bmp", sheet}}),
                  "packed.bin"),
        withStdin(unpackCase("UnpackTextControlsFromStandardInput", {"-q", "-", "out.bmp"}, 0, "",
                             "", {{"out.bmp", sheetOf(blankFileWithTextControls(), 0)}}),
                  "controls.bin"),
        // A sheet 10 pixels wide: its header holds an LF byte.
        withDataOnStdout(unpackCase("UnpackTextControlsToStandardOutput",
                                    {"-q", "--blank", "1", "8", "1", "-"}, 0,
                                    textOf(sheetOf(blankFile(1, 8, 1), 0)), "")),
        unpackCase("UnpackFourArguments", {"packed.bin", "out.bmp", "2", "cells.bin"}, 2, "",
                   unpackUsage("unexpected argument 'cells.bin' after PACKED, SHEET and COLUMNS")),
        unpackCase("UnpackUnknownOption", {"-x", "packed.bin", "out.bmp"}, 2, "",
                   unpackUsage("unknown option '-x'")),
        unpackCase("UnpackMistypedOption", {"--colors=#000000", "packed.bin", "out.bmp"}, 2, "",
                   unpackUsage("unknown option '--colors'; did you mean '--colours'?")),
        unpackCase("UnpackGifName", {"packed.bin", "out.gif"}, 2, "",
                   unpackUsage("SHEET 'out.gif' is named like a GIF image, which cellunpack does "
                               "not write: name it .png or .bmp")),
        unpackCase("UnpackFourColours",
                   {"--colours=#FF00FF,#000000,#808080,#C0C0C0", "packed.bin", "out.bmp"}, 2, "",
                   unpackUsage("--colours takes five colours separated by commas, not "
                               "'#FF00FF,#000000,#808080,#C0C0C0'")),
        unpackCase("UnpackColourByName",
                   {"--colours=#FF00FF,#000000,#808080,#C0C0C0,white", "packed.bin", "out.bmp"}, 2,
                   "", unpackUsage("--colours: 'white' is not a colour #RRGGBB or #RRGGBBAA")),
        unpackCase("UnpackTransparentInBmp",
                   {"--colours=#FF00FF,#000000,#808080,#C0C0C0,#00000000", "packed.bin", "out.bmp"},
                   2, "",
                   unpackUsage("--colours: '#00000000' is transparent, which only a PNG SHEET can "
                               "hold (name it .png)")),
        unpackCase("UnpackColourTwice",
                   {"--colours=#FF00FF,#000000,#808080,#808080,#FFFFFF", "packed.bin", "out.bmp"},
                   2, "",
                   unpackUsage("--colours: the key's five colours must differ, and '#808080' is "
                               "one of them twice")),
        unpackCase("UnpackHelp", {"packed.bin", "-h"}, 0, unpackHelpText() + "\n", ""),
        unpackCase("UnpackVersion", {"--version"}, 0,
                   std::string("cellunpack ") + CELLPACK_VERSION +
                       "\nimage formats: " + std::string(imageFormatsBuiltIn()) + "\n",
                   ""),
        // --blank: an empty sheet through the same drawing and writing.
        unpackCase("Blank", {"--blank", "6", "8", "9", "blank.bmp"}, 0, "", "",
                   {{"blank.bmp", sheetOf(blank, 0)}}),
        unpackCase("BlankWithColumns", {"--blank", "6", "8", "9", "blank.bmp", "6"}, 0, "", "",
                   {{"blank.bmp", sheetOf(blank, 6)}}),
        withDataOnStdout(unpackCase(
            "BlankToStandardOutput", {"-q", "--blank", "1", "1", "1", "-"}, 0,
            [] {
                // Held in a variable because begin and end must come from the same vector; two
                // calls to sheetOf would give iterators of two different ones.
                const Bytes one = sheetOf(blankFile(1, 1, 1), 0);
                return std::string(one.begin(), one.end());
            }(),
            "")),
        unpackCase("BlankCountZero", {"--blank", "0", "8", "9", "blank.bmp"}, 2, "",
                   unpackUsage("COUNT must be a whole number from 1 to 255, not '0'")),
        unpackCase("BlankWidthTooLarge", {"--blank", "6", "256", "9", "blank.bmp"}, 2, "",
                   unpackUsage("WIDTH must be a whole number from 1 to 255, not '256'")),
        unpackCase("BlankHeightNotANumber", {"--blank", "6", "8", "9x", "blank.bmp"}, 2, "",
                   unpackUsage("HEIGHT must be a whole number from 1 to 255, not '9x'")),
        unpackCase("BlankMissingSheet", {"--blank", "6", "8", "9"}, 2, "",
                   unpackUsage("--blank is missing SHEET")),
        unpackCase("BlankArgumentTooMany", {"--blank", "6", "8", "9", "blank.bmp", "3", "x"}, 2, "",
                   unpackUsage("unexpected argument 'x' after --blank COUNT WIDTH HEIGHT SHEET "
                               "COLUMNS")),
        // A blank sheet's count is the user's to choose: the message names
        // the nearest that would fit, within COUNT's 1 to 255.
        unpackCase("BlankColumnsNotDividing", {"--blank", "6", "8", "9", "blank.bmp", "4"}, 2, "",
                   unpackUsage("COLUMNS 4 does not divide the 6 cells of the blank sheet; 4 or 8 "
                               "cells fill 4 columns")),
        unpackCase("BlankColumnsForAFont", {"--blank", "95", "5", "7", "blank.bmp", "16"}, 2, "",
                   unpackUsage("COLUMNS 16 does not divide the 95 cells of the blank sheet; 80 or "
                               "96 cells fill 16 columns")),
        unpackCase("BlankColumnsNearTheLargestCount",
                   {"--blank", "250", "5", "7", "blank.bmp", "16"}, 2, "",
                   unpackUsage("COLUMNS 16 does not divide the 250 cells of the blank sheet; 240 "
                               "cells fill 16 columns")),
        unpackCase("BlankColumnsMoreThanTheCount", {"--blank", "1", "5", "7", "blank.bmp", "3"}, 2,
                   "",
                   unpackUsage("COLUMNS 3 does not divide the 1 cell of the blank sheet; 3 cells "
                               "fill 3 columns")),
        unpackCase("BlankColumnsMoreThanAnyCount", {"--blank", "95", "5", "7", "blank.bmp", "256"},
                   2, "",
                   unpackUsage("COLUMNS 256 does not divide the 95 cells of the blank sheet; no "
                               "blank sheet of 1 to 255 cells fills 256 columns")),
    };
}

#ifdef _WIN32
// Spellings of one file that only Windows has: letters in another case and
// backslashes. On Linux these name other files.
std::vector<CliCase> windowsSpellingCases() {
    // Repeats the ending used in unpackCases, where it is a local variable, so the two must be
    // kept alike.
    const std::string unpackSameFile =
        " are the same file; unpacking would overwrite the packed file\n";
    // The messages quote each path as it was typed, although both lead to one file.
    return {
        packCase("SameInOtherLetterCase", {"sheet.bmp", "SHEET.BMP"}, 1, "",
                 sameFile("'sheet.bmp'", "'SHEET.BMP'")),
        packCase("SameThroughDotBackslash", {"sheet.bmp", ".\\sheet.bmp"}, 1, "",
                 sameFile("'sheet.bmp'", "'.\\sheet.bmp'")),
        unpackCase("UnpackSameInOtherLetterCase", {"packed.bin", "Packed.Bin"}, 1, "",
                   "cellunpack: PACKED 'packed.bin' and SHEET 'Packed.Bin'" + unpackSameFile),
    };
}
#endif

// Needs no fixture state: each test makes its own folder, so cases can run alone and in any order.
class CommandLines : public ::testing::TestWithParam<CliCase> {};

// Prepares a folder, records it, runs the tool there and compares status, streams and folder with
// the case. The checks are EXPECTs, so one run shows all that differs: a wrong message does not
// hide a wrongly written file.
TEST_P(CommandLines, GiveTheirStatusStreamsAndFiles) {
    const CliCase& c = GetParam();
#ifdef _WIN32
    // Comes before the folder is made, so a skipped case costs nothing and runs no tool.
    if (!c.notOnWindows.empty()) GTEST_SKIP() << c.notOnWindows;
    // Opening the device for writing is the test for its presence; it fails on a system that has
    // no such path.
    if (c.appendStdoutTo == kFullDevice && !std::ofstream(kFullDevice).is_open())
        GTEST_SKIP() << "no device that is always full on this system (only Wine has one)";
#endif
    ScratchDir dir;
    prepareFolder(dir);
    // Taken after the folder is filled and before the tool starts. It is not const, because the
    // names the run may write are struck out of it later.
    std::map<std::string, std::string> before = snapshot(dir.path());

    RunOptions options;
    // Lets the arguments stay short relative names, so the messages can be compared in full
    // although the scratch folder's own path is not known beforehand.
    options.workingDir = dir.path().string();
    options.timeoutSeconds = 20;
    // An empty name means no redirection, and it must not reach dir.file, which would turn it into
    // a path.
    if (!c.stdinFile.empty()) options.stdinPath = dir.file(c.stdinFile);
    if (!c.appendStdoutTo.empty()) {
        options.stdoutSetup = StdoutSetup::Appended;
        // The full device is a path of its own outside the folder; the other names belong to files
        // in it.
        options.stdoutPath =
            c.appendStdoutTo == kFullDevice ? c.appendStdoutTo : dir.file(c.appendStdoutTo);
    }
    const CommandResult result = runProgramWith(c.program, c.args, options);
    // A tool that was killed by a signal did not exit by itself, so this is checked apart from the
    // status.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    // Data must match to the last byte, line ends included, while a report is compared as text.
    EXPECT_EQ(c.dataOnStdout ? result.rawOut : result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // Every warning and failure is in the tool's manual page; a usage error
    // is followed by the usage text.
    if (c.exitStatus != 2) {
        // The stem turns the path of the binary into the tool's name and drops an .exe ending. An
        // empty result means that each line was found; otherwise the comparison shows the one that
        // was not.
        EXPECT_EQ(lineNotInManual(fs::path(c.program).stem().string(), c.err), "");
    }

    std::map<std::string, std::string> after = snapshot(dir.path());
    // Each expected file is checked by itself and then removed from both snapshots, so that what
    // is left must be equal. Erasing a name that did not exist before the run, such as out.bmp,
    // does nothing to the first snapshot.
    for (const auto& [name, bytes] : c.written) {
        // Checked first, so that a missing file or something other than a plain file is reported
        // as such and not just as wrong bytes.
        EXPECT_TRUE(fs::is_regular_file(dir.file(name))) << name;
        EXPECT_EQ(readBinaryFile(dir.file(name)), bytes) << name;
        before.erase(name);
        after.erase(name);
    }
    EXPECT_EQ(after, before);  // nothing else created, removed or changed
}

// Names the tests after their cases in place of numbers, so one can be picked with a filter and
// keeps its name when the table grows.
std::string caseName(const ::testing::TestParamInfo<CliCase>& info) {
    return info.param.name;
}

// Building the table already packs sheets in this process, before the first test runs, so a
// failure inside those helpers shows up outside any test.
INSTANTIATE_TEST_SUITE_P(Cellpack, CommandLines, ::testing::ValuesIn(packCases()), caseName);
// A separate prefix keeps the names of the two tools' cases apart, even if both tables used the
// same one.
INSTANTIATE_TEST_SUITE_P(Cellunpack, CommandLines, ::testing::ValuesIn(unpackCases()), caseName);
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(WindowsSpellings, CommandLines,
                         ::testing::ValuesIn(windowsSpellingCases()), caseName);
#endif

// A blank sheet packs into its header and empty records, for any count,
// size and column count, and its grid has the columns asked for.
TEST(BlankSheet, PacksIntoItsHeaderAndEmptyRecords) {
    // Goes through both binaries: cellunpack draws the blank sheet and cellpack reads it back. The
    // result is compared with bytes built by hand in blankFile, not with the output of either
    // tool.
    struct Case {
        int count, width, height, columns;  // columns 0: the default
    };
    // The sizes reach both ends of what a header byte can hold: 1 cell of 1 x 1, 255 cells, a
    // height of 255 and a width of 255. A column count that is given must divide the cells, as 3
    // does 6, 7 does 7 and 1 does 12, or cellunpack would refuse the command line.
    for (const Case& c : {Case{1, 1, 1, 0}, Case{6, 8, 9, 0}, Case{6, 8, 9, 3}, Case{7, 3, 255, 7},
                          Case{255, 2, 1, 0}, Case{12, 255, 5, 1}}) {
        // All cases share one test, so without this a failure would not tell which of them it
        // belongs to.
        SCOPED_TRACE(std::to_string(c.count) + " cells of " + std::to_string(c.width) + " x " +
                     std::to_string(c.height) + ", columns " + std::to_string(c.columns));
        // A new folder for each case, so a file left by the case before cannot pass for this one's
        // output.
        ScratchDir dir;
        std::vector<std::string> args = {"--blank", std::to_string(c.count),
                                         std::to_string(c.width), std::to_string(c.height),
                                         dir.file("blank.bmp")};
        // Left out for 0, which makes the tool choose its own default; 0 itself is never put on
        // the command line.
        if (c.columns > 0) args.push_back(std::to_string(c.columns));
        const CommandResult blank = runProgram(CELLUNPACK_BINARY, args);
        // The steps after this need blank.bmp, so a failure here ends the whole test, later cases
        // included.
        ASSERT_EQ(blank.exitStatus, 0) << blank.err;

        // Run without -q, because the report on standard output is searched below for the column
        // count.
        const CommandResult packed =
            runProgram(CELLPACK_BINARY, {dir.file("blank.bmp"), dir.file("blank.bin")});
        ASSERT_EQ(packed.exitStatus, 0) << packed.err;
        // A blank sheet is a clean one: its marks and key must not set off a warning at any of
        // these sizes.
        EXPECT_EQ(packed.err, "");
        EXPECT_EQ(readBinaryFile(dir.file("blank.bin")),
                  blankFile(static_cast<std::uint8_t>(c.count), static_cast<std::uint8_t>(c.width),
                            static_cast<std::uint8_t>(c.height)));
        // The default is taken from the same function that blocksOf uses, so the expected number
        // follows it if it changes.
        const std::int32_t columns = c.columns > 0 ? c.columns : defaultColumns(c.count);
        // The heading line is part of the text searched for, so the number is matched from its
        // first digit: "1 columns" alone would also be found in "11 columns". The report uses the
        // plural for 1 as well.
        const std::string columnsLine =
            "counting columns\n" + std::to_string(columns) + " columns\n";
        EXPECT_NE(packed.out.find(columnsLine), std::string::npos);
    }
}

}  // namespace
}  // namespace cellpack::testing
