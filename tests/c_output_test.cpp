// SPDX-License-Identifier: MIT
// --format=c through the built binary: the files it writes, the command
// lines it refuses, and that a failure leaves the old source and header
// exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "bmp_writer.h"
#include "cli/image_guard.h"
#include "cli/pack_outputs.h"
#include "decode/load_sheet.h"
#include "encode/c_source/c_source.h"
#include "encode/c_source/metrics_file.h"
#include "folder_snapshot.h"
#include "manual_lines.h"
#include "report/output_words.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built program in a scratch folder and compares its exit status, its printed text and
// the files it leaves with what the library's own text builders give for the worked example. The
// CSourceOutput fixture writes the sheet before each test, and pack() runs the program beside it.
// The successful runs come first. The three parameterized suites after them plant old output
// files, take a snapshot of the folder, run the program and require an equal snapshot afterwards,
// so whatever a test sets up must exist before its first snapshot.
const std::vector<std::uint8_t> kOldSource = {'o', 'l', 'd', ' ', 'c', '\n'};
// Differs from kOldSource in one letter, so the two old files cannot be mistaken for each other.
const std::vector<std::uint8_t> kOldHeader = {'o', 'l', 'd', ' ', 'h', '\n'};

// Turns file bytes into a string, so that a failed comparison prints readable source text instead
// of a list of numbers.
std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Every test gets its own fixture object and so its own dir, which keeps files written by one case
// out of the next.
class CSourceOutput : public ::testing::Test {
protected:
    // The sheet is made from the same worked example that workedExampleFile(),
    // workedExampleReport() and workedExampleWarning() describe, which is why the tests can
    // compare with those.
    void SetUp() override {
        writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(sheetFromText(workedExampleText())));
    }

    // The working folder is the scratch folder, so the tests pass bare relative names. The
    // messages quote those names as given, and the expected texts need no temporary path.
    CommandResult pack(const std::vector<std::string>& args) {
        RunOptions options;
        options.workingDir = dir.path().string();
        return runProgramWith(CELLPACK_BINARY, args, options);
    }

    // Builds the text with the same cSourceText() the library offers, so these tests check which
    // facts the program passes on, not the layout of the C text. An empty header stands for a run
    // without --header.
    std::string expectedSource(const std::string& ident, const std::string& header) const {
        return cSourceText(CSourceFacts{CELLPACK_VERSION, "sheet.bmp", ident, header},
                           workedExampleFile());
    }

    // Built with the fixture, before SetUp() runs, so the folder is there when the sheet is
    // written.
    ScratchDir dir;
};

// The same command runs twice: first with the header's folder missing, then with it made. The
// first run must fail without spoiling the second.
TEST_F(CSourceOutput, WorkedExampleWritesSourceAndHeaderWithTheSameReport) {
    const CommandResult result =
        pack({"--format=c", "--header=gen/cells.h", "sheet.bmp", "cells.c"});
    // Made between the two runs, since the program does not create the folder of a header itself.
    fs::create_directory(dir.path() / "gen");
    const CommandResult again =
        pack({"--format=c", "--header=gen/cells.h", "sheet.bmp", "cells.c"});
    EXPECT_EQ(result.exitStatus, 1);  // gen/ did not exist yet
    // The warning comes first because the sheet has already been read and packed by the time the
    // write fails.
    EXPECT_EQ(result.err, workedExampleWarning() + "cellpack: cannot write 'gen/cells.h': " +
                              systemText(SystemFailure::PathNotFound) + "\n");
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.err, workedExampleWarning());
    // The shared report names cells.bin as its output. Replacing those 9 characters with cells.c
    // must give this run's whole report, so the format changes nothing else in it.
    std::string report = workedExampleReport();
    report.replace(report.find("cells.bin"), 9, "cells.c");
    EXPECT_EQ(again.out, report);
    // The source refers to the header as cells.h although the option said gen/cells.h: the folder
    // part is dropped.
    EXPECT_EQ(textOf(readBinaryFile(dir.file("cells.c"))), expectedSource("cells", "cells.h"));
    EXPECT_EQ(textOf(readBinaryFile(dir.file("gen/cells.h"))),
              cHeaderText(CSourceFacts{CELLPACK_VERSION, "sheet.bmp", "cells", "cells.h"},
                          workedExampleFile()));
    // Both runs used this folder, so a file left over from the failed first run would raise the
    // count as well.
    EXPECT_EQ(snapshot(dir.path()).size(), 4u);  // sheet, source, folder, header: no temporaries
}

// Without --name the array is named after OUT. For 2x-icons.c the hyphen becomes _ and cells_ goes
// in front, because an identifier cannot start with a digit. With --name the file's name no longer
// matters, even for int.c, whose stem is a keyword. The two runs also cover the separate and
// joined spellings of -f.
TEST_F(CSourceOutput, NameAndDefaultNameReachTheSource) {
    ASSERT_EQ(pack({"-f", "c", "sheet.bmp", "2x-icons.c"}).exitStatus, 0);
    EXPECT_EQ(textOf(readBinaryFile(dir.file("2x-icons.c"))), expectedSource("cells_2x_icons", ""));
    ASSERT_EQ(pack({"-fc", "--name", "font", "sheet.bmp", "int.c"}).exitStatus, 0);
    EXPECT_EQ(textOf(readBinaryFile(dir.file("int.c"))), expectedSource("font", ""));
}

// The source goes to standard output after everything else the run prints
// there; the header is still a file, and the array is named after the sheet.
TEST_F(CSourceOutput, StandardOutputTakesTheSource) {
    const CommandResult result = pack({"-fc", "--header=cells.h", "sheet.bmp", "-"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string source = cSourceText(
        CSourceFacts{CELLPACK_VERSION, "sheet.bmp", "sheet", "cells.h"}, workedExampleFile());
    // The source is data, written as it stands (on Windows too: LF, not
    // the report's CR LF).
    ASSERT_GE(result.rawOut.size(), source.size());
    // Only the tail is compared, because the report and the source share the stream. The size
    // check above must come first: with a shorter output the unsigned subtraction would wrap and
    // substr would throw.
    EXPECT_EQ(result.rawOut.substr(result.rawOut.size() - source.size()), source);
    EXPECT_EQ(textOf(readBinaryFile(dir.file("cells.h"))),
              cHeaderText(CSourceFacts{CELLPACK_VERSION, "sheet.bmp", "sheet", "cells.h"},
                          workedExampleFile()));
}

// --names: the header gets a macro for each cell; the source is as
// without it.
TEST_F(CSourceOutput, NamesFileGivesEachCellAMacro) {
    // Binary mode keeps the one CR LF and the bare LFs as written on every platform. The stream is
    // a temporary, closed at the end of this statement, so the file is complete before the program
    // reads it.
    std::ofstream(dir.file("names.txt"), std::ios::binary) << "# worked example\nsmile\nbar\n\n"
                                                              "line\r\nbox\n";
    const CommandResult result =
        pack({"-q", "-fc", "--header=cells.h", "--names=names.txt", "sheet.bmp", "cells.c"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    CSourceFacts facts{CELLPACK_VERSION, "sheet.bmp", "cells", "cells.h"};
    // In cell order from cell 0, with the comment, the blank line and the CR left out.
    facts.cellNames = {"smile", "bar", "line", "box"};
    EXPECT_EQ(textOf(readBinaryFile(dir.file("cells.h"))), cHeaderText(facts, workedExampleFile()));
    // expectedSource() knows nothing of cell names, so a match shows that the names did not reach
    // the source.
    EXPECT_EQ(textOf(readBinaryFile(dir.file("cells.c"))), expectedSource("cells", "cells.h"));
}

struct NamesFileCase {
    const char* label;
    std::optional<std::string> names;  // the file's text; none for no file
    bool reportFirst;                  // the sheet is packed before the names are found wrong
    std::string error;                 // the line after the sheet's warning
};

// Distinct names, one a line, as many as fit in `size` bytes.
std::string namesFilling(std::size_t size) {
    std::string text;
    for (int k = 0;; ++k) {
        const std::string line = "name_" + std::to_string(1000000 + k) + "\n";
        if (text.size() + line.size() > size) return text;
        text += line;
    }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct.
void PrintTo(const NamesFileCase& c, std::ostream* out) {
    *out << c.label;
}

// CSourceOutput already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class RefusedNames : public CSourceOutput, public ::testing::WithParamInterface<NamesFileCase> {};

TEST_P(RefusedNames, FailNamingTheLineAndTouchNothing) {
    writeBinaryFile(dir.file("cells.c"), kOldSource);
    writeBinaryFile(dir.file("cells.h"), kOldHeader);
    if (GetParam().names)
        std::ofstream(dir.file("names.txt"), std::ios::binary) << *GetParam().names;
    const auto before = snapshot(dir.path());
    // Each takes a moment; a run still busy after 30 s has gone wrong.
    RunOptions options;
    options.workingDir = dir.path().string();
    options.timeoutSeconds = 30;
    const CommandResult result = runProgramWith(
        CELLPACK_BINARY, {"-fc", "--header=cells.h", "--names=names.txt", "sheet.bmp", "cells.c"},
        options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out.empty(), !GetParam().reportFirst);
    EXPECT_EQ(result.err,
              (GetParam().reportFirst ? workedExampleWarning() : "") + GetParam().error + "\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNames,
    ::testing::Values(
        NamesFileCase{"Missing", std::nullopt, false,
                      "cellpack: cannot read --names file 'names.txt': " +
                          systemText(SystemFailure::FileNotFound)},
        NamesFileCase{"NotAName", "smile\nbar-2\n", false,
                      "cellpack: names.txt:2: 'bar-2' is not a C name (letters, digits and _, "
                      "not starting with a digit)"},
        NamesFileCase{"Duplicate", "smile\nbar\nSmile\nbox\n", false,
                      "cellpack: names.txt:3: 'Smile' gives the same macro as 'smile' on line 1"},
        NamesFileCase{"TooFew", "smile\nbar\nline\n", true,
                      "cellpack: names.txt:3: the last name, for cell 2, but the sheet has 4 "
                      "cells (one name a cell, in cell order)"},
        NamesFileCase{"TooMany", "a\nb\nc\nd\n# one more\ne\n", true,
                      "cellpack: names.txt:6: a name for cell 4, but the sheet has 4 cells (one "
                      "name a cell, in cell order)"},
        // The name as it is in the message, but for what a terminal could
        // take as a command: a C1 control, alone or as UTF-8, and bytes that
        // are no part of UTF-8, each as \xHH.
        NamesFileCase{"C1ControlByte",
                      "smile\nbar\x9B"
                      "2J\n",
                      false,
                      "cellpack: names.txt:2: 'bar\\x9B2J' is not a C name (letters, digits and "
                      "_, not starting with a digit)"},
        NamesFileCase{"C1ControlInUtf8",
                      "smile\nbar\xC2\x9B"
                      "2J\n",
                      false,
                      "cellpack: names.txt:2: 'bar\\xC2\\x9B2J' is not a C name (letters, "
                      "digits and _, not starting with a digit)"},
        NamesFileCase{"CutUtf8", "smile\nbar\xE2\x82x\xF0\x9F\x98\n", false,
                      "cellpack: names.txt:2: 'bar\\xE2\\x82x\\xF0\\x9F\\x98' is not a C name "
                      "(letters, digits and _, not starting with a digit)"},
        NamesFileCase{"Utf8Letters", "smile\nbar\xC3\xA9\xE2\x82\xAC\n", false,
                      "cellpack: names.txt:2: 'bar\xC3\xA9\xE2\x82\xAC' is not a C name "
                      "(letters, digits and _, not starting with a digit)"},
        // An editor's byte-order mark is no part of the first name.
        NamesFileCase{"ByteOrderMarkAndTooFew", "\xEF\xBB\xBFsmile\nbar\nline\n", true,
                      "cellpack: names.txt:3: the last name, for cell 2, but the sheet has 4 "
                      "cells (one name a cell, in cell order)"},
        // Refused as fast as a few names, however many there are.
        NamesFileCase{"NearlyOneMebibyte", namesFilling(1 << 20), true,
                      "cellpack: names.txt:5: a name for cell 4, but the sheet has 4 cells (one "
                      "name a cell, in cell order)"}),
    [](const ::testing::TestParamInfo<NamesFileCase>& param) { return param.param.label; });

// A file of more than 1 MiB is no names file: refused before the sheet is
// read. Written here rather than as a row above, as a row's text would stay
// in the memory of this process and of every run it starts.
TEST_F(CSourceOutput, NamesFileOverOneMebibyteIsRefusedBeforeTheSheet) {
    writeBinaryFile(dir.file("cells.c"), kOldSource);
    {
        std::ofstream names(dir.file("names.txt"), std::ios::binary);
        for (int k = 0; k <= (1 << 20) / 64; ++k) names << std::string(63, '#') << '\n';
    }
    const auto before = snapshot(dir.path());
    const CommandResult result =
        pack({"-fc", "--header=cells.h", "--names=names.txt", "sheet.bmp", "cells.c"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(
        result.err,
        "cellpack: cannot read --names file 'names.txt': the file is over 1 MiB, too large\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The worked example's four cells as a font of three characters, the last
// cell without one.
constexpr const char* kWorkedMetrics =
    "# three letters\n"
    "cell-width 6\ncell-height 5\norigin-x 1\nbaseline 4\nline-height 6\n"
    "U+0041 A 7\nU+0042 B 6\nU+0044 D 0\n";

TEST_F(CSourceOutput, MetricsFileGivesTheHeaderItsMacrosTheSameEveryRun) {
    std::ofstream(dir.file("m.txt"), std::ios::binary) << kWorkedMetrics;
    const std::vector<std::string> args = {"-q", "--header=cells.h", "--metrics=m.txt", "sheet.bmp",
                                           "cells.c"};
    ASSERT_EQ(pack(args).exitStatus, 0);
    const std::vector<std::uint8_t> source = readBinaryFile(dir.file("cells.c"));
    const std::vector<std::uint8_t> header = readBinaryFile(dir.file("cells.h"));
    ASSERT_EQ(pack(args).exitStatus, 0);
    EXPECT_EQ(readBinaryFile(dir.file("cells.c")), source);
    EXPECT_EQ(readBinaryFile(dir.file("cells.h")), header);

    CSourceFacts facts{CELLPACK_VERSION, "sheet.bmp", "cells", "cells.h"};
    facts.metrics = parseMetricsText(kWorkedMetrics, "m.txt")->metrics;
    EXPECT_EQ(textOf(header), cHeaderText(facts, workedExampleFile()));
    EXPECT_EQ(textOf(source), cSourceText(facts, workedExampleFile()));
    // The packed file is the sheet's alone.
    ASSERT_EQ(pack({"-q", "--metrics=m.txt", "sheet.bmp", "cells.bin"}).exitStatus, 0);
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), workedExampleFile());
}

struct MetricsFileCase {
    const char* label;
    std::optional<std::string> metrics;  // the file's text; none for no file
    std::optional<std::string> names;    // a --names file beside it
    bool reportFirst;                    // found wrong with the grid, after report lines 1 to 10
    std::string error;                   // the line after the sheet's warning
};

void PrintTo(const MetricsFileCase& c, std::ostream* out) {
    *out << c.label;
}

class RefusedMetrics : public CSourceOutput,
                       public ::testing::WithParamInterface<MetricsFileCase> {};

TEST_P(RefusedMetrics, FailNamingTheLineAndTouchNothing) {
    writeBinaryFile(dir.file("cells.c"), kOldSource);
    writeBinaryFile(dir.file("cells.h"), kOldHeader);
    const MetricsFileCase& c = GetParam();
    if (c.metrics) std::ofstream(dir.file("m.txt"), std::ios::binary) << *c.metrics;
    std::vector<std::string> args = {"-fc", "--header=cells.h", "--metrics=m.txt"};
    if (c.names) {
        std::ofstream(dir.file("names.txt"), std::ios::binary) << *c.names;
        args.push_back("--names=names.txt");
    }
    args.insert(args.end(), {"sheet.bmp", "cells.c"});
    const auto before = snapshot(dir.path());
    const CommandResult result = pack(args);
    EXPECT_EQ(result.exitStatus, 1);
    // Found with the grid: the report stops before the cells' lines.
    EXPECT_EQ(result.out, c.reportFirst ? "sheet.bmp\ncells.c\nCreating Main Bitmap\ncounting "
                                          "columns\n2 columns\ncounting rows\n2 rows\n4 "
                                          "cells\n5 is the max height\n6 is the max width\n"
                                        : "");
    EXPECT_EQ(result.err, (c.reportFirst ? workedExampleWarning() : "") + c.error + "\n");
    EXPECT_EQ(lineNotInManual("cellpack", result.err), "");
    EXPECT_EQ(snapshot(dir.path()), before);
}

const std::string kWorkedValues =
    "cell-width 6\ncell-height 5\norigin-x 1\nbaseline 4\nline-height 6\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedMetrics,
    ::testing::Values(
        MetricsFileCase{"Missing", std::nullopt, std::nullopt, false,
                        "cellpack: cannot read --metrics file 'm.txt': " +
                            systemText(SystemFailure::FileNotFound)},
        MetricsFileCase{"LineDoesNotParse", kWorkedValues + "U+0041 A 7\nU+0042 B\n", std::nullopt,
                        false,
                        "cellpack: m.txt:7: the advance 'B' of U+0042 is not a whole number "
                        "from 0 to 255"},
        MetricsFileCase{"ValueMissing", "cell-width 6\ncell-height 5\nU+0041 7\n", std::nullopt,
                        false, "cellpack: m.txt: no line gives origin-x"},
        MetricsFileCase{"MoreCodesThanCells",
                        kWorkedValues + "U+0030 5\nU+0031 5\nU+0032 5\nU+0033 5\nU+0034 5\n",
                        std::nullopt, true,
                        "cellpack: m.txt:10: a code for cell 4, but the sheet has 4 cells (one "
                        "code a cell, in cell order)"},
        MetricsFileCase{"CellsOfAnotherSize",
                        "cell-width 6\ncell-height 6\norigin-x 1\nbaseline 4\nline-height 6\n"
                        "U+0041 7\n",
                        std::nullopt, true,
                        "cellpack: m.txt:2: cell-height 6, but the sheet's cells are 5 pixels "
                        "high inside"},
        // A cell named like a macro of the metrics would define it twice.
        MetricsFileCase{"NameOfAMetricsMacro", kWorkedValues + "U+0041 7\n",
                        "smile\nbaseline\nline\nbox\n", false,
                        "cellpack: names.txt:2: 'baseline' would give its macro the name of the "
                        "header's own ..._BASELINE"}),
    [](const ::testing::TestParamInfo<MetricsFileCase>& param) { return param.param.label; });

// A font's run writes its metrics with the other outputs; until fonts are
// read, through the run's own steps with metrics given here.
TEST_F(CSourceOutput, MetricsAreWrittenWithTheOtherOutputsAndNotOverAnImage) {
    PackOptions options = packPaths("sheet.bmp", dir.file("cells.bin"));
    options.metricsPath = dir.file("m.txt");
    EXPECT_EQ(plannedOutputs(options).size(), 1u);  // a drawn sheet's run reads it
    std::vector<OutputFile> outputs = plannedOutputs(options, true);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[1].role, OutputRole::Metrics);

    writeBinaryFile(dir.file("m.txt"), encodeBmp(sheetFromText(workedExampleText())));
    const Status refused = refuseToReplaceImages(outputs);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "'" + dir.file("m.txt") +
                                   "' is a BMP image, not a metrics file, so cellpack does not "
                                   "replace it");
    EXPECT_EQ(lineNotInManual("cellpack", "cellpack: " + refused.error()), "");

    fs::remove(dir.file("m.txt"));
    const Result<MetricsFile> metrics = parseMetricsText(kWorkedMetrics, "m.txt");
    ASSERT_TRUE(metrics);
    std::optional<PackedSheet> sheet;
    {
        Result<DecodedSheet> loaded = loadSheet(StreamPath::input(dir.file("sheet.bmp")));
        ASSERT_TRUE(loaded);
        SheetProgress quiet;
        sheet.emplace(packSheet(loaded->bitmap, quiet));
    }
    writeOutputs(options, *sheet, {}, metrics->metrics, false, outputs);
    ASSERT_TRUE(deliverOutputs(outputs, shownInFailure));
    EXPECT_EQ(textOf(readBinaryFile(dir.file("m.txt"))), metricsText(metrics->metrics));
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), workedExampleFile());
}

// In these cases status 2 goes with an option value that is wrong in itself, and status 1 with two
// arguments that turn out to be the same file.
struct RefusedCase {
    const char* label;
    std::vector<std::string> args;
    int exitStatus;
    const char* firstErrorLine;
};

class RefusedCommand : public CSourceOutput, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCommand, RefusesBeforeTheReportAndTouchesNothing) {
    writeBinaryFile(dir.file("cells.c"), kOldSource);
    writeBinaryFile(dir.file("cells.h"), kOldHeader);
    fs::create_hard_link(dir.file("sheet.bmp"), dir.file("hard.h"));
#ifdef _WIN32
    // A symbolic link needs a privilege on Windows; the cases that use one
    // ("...LinksTo...") are POSIX cases.
    if (std::string(GetParam().label).find("LinksTo") != std::string::npos)
        GTEST_SKIP() << "making a symbolic link needs a privilege on Windows";
#else
    fs::create_symlink("cells.c", dir.file("link.h"));
    fs::create_symlink("new.h", dir.file("dangling.c"));
#endif
    const auto before = snapshot(dir.path());
    const CommandResult result = pack(GetParam().args);
    EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), GetParam().firstErrorLine);
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommand,
    ::testing::Values(
        RefusedCase{"NotAnIdentifier",
                    {"-fc", "--name=my-icons", "sheet.bmp", "new.c"},
                    2,
                    "cellpack: --name 'my-icons' is not a C identifier (letters, digits and _, "
                    "not starting with a digit)"},
        RefusedCase{"EmptyName",
                    {"-fc", "--name=", "sheet.bmp", "new.c"},
                    2,
                    "cellpack: --name '' is not a C identifier (letters, digits and _, not "
                    "starting with a digit)"},
        RefusedCase{"Reserved",
                    {"-fc", "--name=_cells", "sheet.bmp", "new.c"},
                    2,
                    "cellpack: --name '_cells' starts with _, which C reserves at file scope"},
        RefusedCase{"Keyword",
                    {"-fc", "--name=template", "sheet.bmp", "new.c"},
                    2,
                    "cellpack: --name 'template' is a C or C++ keyword"},
        RefusedCase{"HeaderToStandardOutput",
                    {"-fc", "--header=-", "sheet.bmp", "new.c"},
                    2,
                    "cellpack: --header needs a file name; standard output takes only OUT"},
        RefusedCase{"HeaderIsTheSheet",
                    {"-fc", "--header=./sheet.bmp", "sheet.bmp", "new.c"},
                    1,
                    "cellpack: --header './sheet.bmp' and SHEET 'sheet.bmp' are the same file"},
        RefusedCase{"HeaderIsHardLinkOfSheet",
                    {"-fc", "--header=hard.h", "sheet.bmp", "new.c"},
                    1,
                    "cellpack: --header 'hard.h' and SHEET 'sheet.bmp' are the same file"},
        RefusedCase{"HeaderLinksToSource",
                    {"-fc", "--header=link.h", "sheet.bmp", "cells.c"},
                    1,
                    "cellpack: --header 'link.h' and OUT 'cells.c' are the same file"},
        // OUT is a link to nothing yet, where the header would go.
        RefusedCase{"SourceLinksToNewHeader",
                    {"-fc", "--header=new.h", "sheet.bmp", "dangling.c"},
                    1,
                    "cellpack: --header 'new.h' and OUT 'dangling.c' are the same file"},
        RefusedCase{"SourceLinksToNewHeaderSpelledOtherwise",
                    {"-fc", "--header=./new.h", "sheet.bmp", "dangling.c"},
                    1,
                    "cellpack: --header './new.h' and OUT 'dangling.c' are the same file"},
        RefusedCase{
            "MetricsBesideFirstCode",
            {"-fc", "--header=new.h", "--first-code=32", "--metrics=m.txt", "sheet.bmp", "new.c"},
            2,
            "cellpack: --metrics and --first-code exclude each other: the metrics give "
            "the cells' codes"},
        RefusedCase{"MetricsWithoutFileName",
                    {"--metrics=", "sheet.bmp", "new.bin"},
                    2,
                    "cellpack: --metrics needs a file name"},
        RefusedCase{"HeaderIsNewSource",
                    {"-fc", "--header=new.c", "sheet.bmp", "./new.c"},
                    1,
                    "cellpack: --header 'new.c' and OUT './new.c' are the same file"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return param.param.label; });

#ifdef _WIN32
// Windows file names ignore letter case: on Linux these name two files.
INSTANTIATE_TEST_SUITE_P(
    WindowsCases, RefusedCommand,
    ::testing::Values(RefusedCase{"HeaderIsNewSourceInOtherCase",
                                  {"-fc", "--header=NEW.C", "sheet.bmp", "new.c"},
                                  1,
                                  "cellpack: --header 'NEW.C' and OUT 'new.c' are the same file"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return param.param.label; });
#endif

// The error field holds just the start of the expected line, unlike the error of NamesFileCase,
// which is the full line.
struct FailureCase {
    const char* label;
    std::string sheet;
    std::string header;
    std::string source;
    std::string error;
};

// Names the case in test output instead of a dump of its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.label;
}

class FailedWrite : public CSourceOutput, public ::testing::WithParamInterface<FailureCase> {};

// Whichever of the two cannot be written, neither is replaced: the header
// is put in place only once the source is ready too.
TEST_P(FailedWrite, LeavesBothOldFiles) {
    writeBinaryFile(dir.file("cells.c"), kOldSource);
    writeBinaryFile(dir.file("cells.h"), kOldHeader);
    // A folder with a file's name: writing to folder.c fails on every platform, without any change
    // of permissions.
    fs::create_directory(dir.path() / "folder.c");
    // Begins with the BMP signature but ends after 4 bytes, long before a full header, so loading
    // the sheet fails.
    writeBinaryFile(dir.file("broken.bmp"), {'B', 'M', 1, 2});
    const auto before = snapshot(dir.path());
    const CommandResult result =
        pack({"--format=c", "--header=" + GetParam().header, GetParam().sheet, GetParam().source});
    EXPECT_EQ(result.exitStatus, 1);
    // The start of the failure's line, after the worked example's warning
    // when the sheet was read.
    std::string err = result.err;
    // rfind with position 0 tests whether the text starts with the warning. SheetUnreadable fails
    // before packing and has no warning to remove.
    if (err.rfind(workedExampleWarning(), 0) == 0) err.erase(0, workedExampleWarning().size());
    const std::string expected = GetParam().error;
    // Compared as a prefix because the SheetUnreadable text stops before the loader's reason.
    EXPECT_EQ(err.substr(0, expected.size()), expected);
    EXPECT_EQ(snapshot(dir.path()), before);
}

// Source and header each fail in two ways, as a folder and inside a missing folder, while the
// other one could be written. That other file is the one at risk of being replaced too early.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWrite,
    ::testing::Values(
        FailureCase{"SourceIsFolder", "sheet.bmp", "cells.h", "folder.c",
                    "cellpack: cannot write 'folder.c': " + systemText(SystemFailure::IsFolder)},
        FailureCase{
            "SourceFolderMissing", "sheet.bmp", "cells.h", "missing/cells.c",
            "cellpack: cannot write 'missing/cells.c': " + systemText(SystemFailure::PathNotFound)},
        FailureCase{
            "HeaderFolderMissing", "sheet.bmp", "missing/cells.h", "cells.c",
            "cellpack: cannot write 'missing/cells.h': " + systemText(SystemFailure::PathNotFound)},
        FailureCase{"HeaderIsFolder", "sheet.bmp", "folder.c", "cells.c",
                    "cellpack: cannot write 'folder.c': " + systemText(SystemFailure::IsFolder)},
        FailureCase{"SheetUnreadable", "broken.bmp", "cells.h", "cells.c",
                    "cellpack: cannot load sheet 'broken.bmp': "}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.label; });

}  // namespace
}  // namespace cellpack::testing
