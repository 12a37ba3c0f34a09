// SPDX-License-Identifier: MIT
// A run's outputs are delivered together or not at all, through the built
// tools: a C source that cannot reach standard output, a device or a FIFO
// leaves its header as it was, and a run ended by a signal in the middle of
// its write leaves every output whole (old or new) and no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bmp_writer.h"
#if CELLPACK_HAS_PNG
#include "png_writer.h"
#endif
#include "decode/load_sheet.h"
#include "folder_snapshot.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

const Bytes kOldContent = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', '\n'};

// What an output held before the run: an old sheet where cellunpack writes
// one (it replaces only images), any old file elsewhere.
Bytes oldContentOf(const std::string& output) {
    if (output.ends_with(".bmp"))
        return encodeBmp(sheetFromText({".-.", "-.3", "..2", "-.1", "..0"}));
#if CELLPACK_HAS_PNG
    if (output.ends_with(".png"))
        return encodePng(sheetFromText({".-.", "-.3", "..2", "-.1", "..0"}));
#endif
    return kOldContent;
}

// The last line of `text`, which ends in a newline.
std::string lastLine(const std::string& text) {
    if (text.size() < 2) return text;
    const std::size_t newline = text.rfind('\n', text.size() - 2);
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// ---------------------------------------------------------------------------
// The C source cannot be delivered: the header is not touched.

struct StreamCase {
    const char* name;
    std::string out;            // OUT on the command line
    bool standardOutputIsFull;  // standard output is /dev/full
    const char* fifo;           // made in the folder, with no reader; or nullptr
    std::string expectedLastLine;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class UndeliverableSource : public ::testing::TestWithParam<StreamCase> {};

// Why a FIFO with no reader cannot be refused under node.
const char* const kFifoUnderNode =
    "devices: emscripten's file system opens a FIFO without O_NONBLOCK, so with no reader the "
    "tool under node waits for one instead of failing";

TEST_P(UndeliverableSource, LeavesTheHeaderAsItWas) {
    const StreamCase& c = GetParam();
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    if (c.fifo != nullptr && runningWebTools()) GTEST_SKIP() << kFifoUnderNode;
    ScratchDir dir;
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(sheetFromText(workedExampleText())));
    writeBinaryFile(dir.file("cells.h"), kOldContent);
    if (c.fifo != nullptr) {
        ASSERT_EQ(::mkfifo(dir.file(c.fifo).c_str(), 0644), 0);
    }
    const auto before = snapshot(dir.path());

    RunOptions options;
    options.workingDir = dir.path().string();
    options.timeoutSeconds = 20;
    if (c.standardOutputIsFull) {
        options.stdoutSetup = StdoutSetup::Appended;
        options.stdoutPath = "/dev/full";
    }
    const CommandResult result = runProgramWith(
        CELLPACK_BINARY, {"-q", "-f", "c", "--header", "cells.h", "sheet.bmp", c.out}, options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(lastLine(result.err), c.expectedLastLine) << result.err;
    EXPECT_EQ(readBinaryFile(dir.file("cells.h")), kOldContent);
    EXPECT_EQ(snapshot(dir.path()), before);  // no temporary file either
}

INSTANTIATE_TEST_SUITE_P(
    Streams, UndeliverableSource,
    ::testing::Values(
        StreamCase{"StandardOutputFull", "-", true, nullptr,
                   "cellpack: cannot write the C source to standard output: No space left on "
                   "device\n"},
        StreamCase{"FifoWithoutReader", "fifo.c", false, "fifo.c",
                   "cellpack: cannot write 'fifo.c': No such device or address\n"},
        StreamCase{"FullDevice", "/dev/full", false, nullptr,
                   "cellpack: cannot write '/dev/full': No space left on device\n"}),
    [](const ::testing::TestParamInfo<StreamCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// A signal in the middle of the write.

#ifdef CELLPACK_HOLD_FSYNC_LIBRARY

struct ToolCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    // The files the run writes, in the order it puts them in place.
    std::vector<std::string> outputs;
    bool needsPng;
};

// Where the run is held when the signal comes.
enum class Moment {
    WhileFlushing,     // the last temporary file's content going to the disk: every one exists
    AfterFirstRename,  // the first output is in place, the others still temporary
};

const ToolCase kTools[] = {
    {"PackedFile", CELLPACK_BINARY, {"-q", "sheet.bmp", "cells.bin"}, {"cells.bin"}, false},
    {"CSourceWithHeader",
     CELLPACK_BINARY,
     {"-q", "-f", "c", "--header", "cells.h", "sheet.bmp", "cells.c"},
     {"cells.h", "cells.c"},
     false},
    {"UnpackBmp", CELLUNPACK_BINARY, {"-q", "packed.bin", "rebuilt.bmp"}, {"rebuilt.bmp"}, false},
    {"UnpackPng", CELLUNPACK_BINARY, {"-q", "packed.bin", "rebuilt.png"}, {"rebuilt.png"}, true},
};

struct SignalCase {
    const char* name;
    int number;
};

// Names the cases in test output instead of a dump of their bytes.
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(Moment moment, std::ostream* os) {
    *os << (moment == Moment::WhileFlushing ? "WhileFlushing" : "AfterFirstRename");
}

// Every signal whose default action ends the process and that is not
// ignored from the start, as SIGPIPE and SIGXFSZ are. The real-time
// signals' numbers are known only at run time.
const SignalCase kSignals[] = {
    {"SIGTERM", SIGTERM},   {"SIGINT", SIGINT},
    {"SIGHUP", SIGHUP},     {"SIGQUIT", SIGQUIT},
    {"SIGUSR1", SIGUSR1},   {"SIGUSR2", SIGUSR2},
    {"SIGALRM", SIGALRM},   {"SIGVTALRM", SIGVTALRM},
    {"SIGPROF", SIGPROF},   {"SIGXCPU", SIGXCPU},
    {"SIGIO", SIGIO},
#ifdef SIGPWR
    {"SIGPWR", SIGPWR},
#endif
    {"SIGRTMIN", SIGRTMIN}, {"SIGRTMIN_1", SIGRTMIN + 1},
    {"SIGRTMAX", SIGRTMAX},
};

void writeInputs(const ScratchDir& dir) {
    writeBinaryFile(dir.file("sheet.bmp"), encodeBmp(sheetFromText(workedExampleText())));
    writeBinaryFile(dir.file("packed.bin"), workedExampleFile());
}

// The outputs' content after a whole run of the tool in a folder of its own.
std::map<std::string, Bytes> newContents(const ToolCase& tool) {
    ScratchDir reference;
    writeInputs(reference);
    RunOptions options;
    options.workingDir = reference.path().string();
    const CommandResult result = runProgramWith(tool.program, tool.args, options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    std::map<std::string, Bytes> contents;
    for (const std::string& output : tool.outputs) {
        contents[output] = readBinaryFile(reference.file(output));
    }
    return contents;
}

bool waitForFile(const std::string& path, pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path)) return true;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return false;  // ended unheld
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Starts the tool in `dir` with the fsync hook holding it at `hold`, waits
// until it is held, sends `signal` and answers how the process ended.
struct Ending {
    bool held = false;
    int signal = 0;       // the signal that ended it
    int exitStatus = -1;  // or its exit status
};

Ending interruptRun(const ToolCase& tool, const ScratchDir& dir, const std::string& hold,
                    int signal, const std::string& stdoutPath = "/dev/null") {
    const std::string mark = dir.path().parent_path() / (dir.path().filename().string() + ".held");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.program));
    for (const std::string& arg : tool.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::string asanOptions = "verify_asan_link_order=0";
    if (const char* existing = std::getenv("ASAN_OPTIONS"))
        asanOptions += std::string(":") + existing;

    const pid_t child = ::fork();
    if (child == 0) {
        // SIGQUIT and SIGXCPU dump core by default: not into the folder.
        const struct rlimit noCore {};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const int quiet = ::open("/dev/null", O_WRONLY);
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (quiet < 0 || out < 0 || ::dup2(out, 1) < 0 || ::dup2(quiet, 2) < 0) ::_exit(127);
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        ::setenv("LD_PRELOAD", CELLPACK_HOLD_FSYNC_LIBRARY, 1);
        ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
        ::setenv("CELLPACK_TEST_HOLD_FSYNC", hold.c_str(), 1);
        ::setenv("CELLPACK_TEST_HELD_MARK", mark.c_str(), 1);
        ::execv(tool.program, argv.data());
        ::_exit(127);
    }
    Ending ending;
    ending.held = waitForFile(mark, child);
    ::kill(child, ending.held ? signal : SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::remove(mark);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    if (WIFEXITED(status)) ending.exitStatus = WEXITSTATUS(status);
    return ending;
}

using InterruptParam = std::tuple<SignalCase, ToolCase, Moment>;

class InterruptedWrite : public ::testing::TestWithParam<InterruptParam> {};

// Every output holds its old content or its whole new one, none is
// missing, no temporary file is left, and the signal shows in how the
// process ended.
TEST_P(InterruptedWrite, LeavesWholeOutputsAndNoTemporaryFile) {
    const auto& [signal, tool, moment] = GetParam();
    if (tool.needsPng && !pngBuiltIn()) GTEST_SKIP() << "built without PNG support";
    if (runningWebTools())
        GTEST_SKIP() << "signals: code compiled by emscripten sees none, so under node a signal "
                        "ends the tool without its cleanup";
    const std::map<std::string, Bytes> fresh = newContents(tool);

    ScratchDir dir;
    writeInputs(dir);
    for (const std::string& output : tool.outputs)
        writeBinaryFile(dir.file(output), oldContentOf(output));
    const std::string hold = moment == Moment::WhileFlushing
                                 ? "file:" + std::to_string(tool.outputs.size())
                                 : std::string("folder:1");
    const Ending ending = interruptRun(tool, dir, hold, signal.number);
    ASSERT_TRUE(ending.held) << "the run ended (exit status " << ending.exitStatus
                             << ") before its write was held";
    EXPECT_EQ(ending.signal, signal.number);

    // What the folder must hold: the inputs, and each output old or new.
    ScratchDir expected;
    writeInputs(expected);
    for (std::size_t i = 0; i < tool.outputs.size(); ++i) {
        const std::string& output = tool.outputs[i];
        const bool inPlace = moment == Moment::AfterFirstRename && i == 0;
        writeBinaryFile(expected.file(output), inPlace ? fresh.at(output) : oldContentOf(output));
    }
    EXPECT_EQ(snapshot(dir.path()), snapshot(expected.path()));
}

// Off a terminal the report is written in blocks; it is delivered whole
// before the outputs are written, so a run stopped while it writes them
// has printed all of it, as when every line was written at once.
TEST(InterruptedReport, RunStoppedWhileWritingHasPrintedItsWholeReport) {
    const ToolCase tools[] = {
        // No warning, whose line would deliver the report before it anyway.
        {"Report",
         CELLPACK_BINARY,
         {"--allow=off-key", "sheet.bmp", "cells.bin"},
         {"cells.bin"},
         false},
        {"Listing", CELLUNPACK_BINARY, {"packed.bin", "rebuilt.bmp"}, {"rebuilt.bmp"}, false},
    };
    for (const ToolCase& tool : tools) {
        SCOPED_TRACE(tool.name);
        ScratchDir reference;
        writeInputs(reference);
        RunOptions options;
        options.workingDir = reference.path().string();
        const CommandResult whole = runProgramWith(tool.program, tool.args, options);
        ASSERT_EQ(whole.exitStatus, 0) << whole.err;

        ScratchDir dir;
        ScratchDir printed;
        writeInputs(dir);
        const std::string stdoutPath = printed.file("stdout");
        const Ending ending = interruptRun(tool, dir, "file:1", SIGINT, stdoutPath);
        ASSERT_TRUE(ending.held);
        EXPECT_EQ(ending.signal, SIGINT);
        const Bytes out = readBinaryFile(stdoutPath);
        EXPECT_EQ(std::string(out.begin(), out.end()), whole.out);
    }
}

std::string interruptName(const ::testing::TestParamInfo<InterruptParam>& info) {
    const auto& [signal, tool, moment] = info.param;
    return std::string(signal.name) + "_" + tool.name + "_" +
           (moment == Moment::WhileFlushing ? "WhileFlushing" : "AfterFirstRename");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedWrite,
    ::testing::Combine(::testing::ValuesIn(kSignals), ::testing::ValuesIn(kTools),
                       ::testing::Values(Moment::WhileFlushing, Moment::AfterFirstRename)),
    interruptName);

#endif  // CELLPACK_HOLD_FSYNC_LIBRARY

}  // namespace
}  // namespace cellpack::testing
