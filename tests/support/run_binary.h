// SPDX-License-Identifier: MIT
// Running the built cellpack binary from end-to-end tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cellpack::testing {

// On Windows the report and the messages reach a file as text, each newline
// as CR LF. `out` and `err` give them back with '\n' for each CR LF, so one
// expected text serves both systems; a newline without its CR comes back
// as kBareNewline and '\n', so that no comparison with an expected text can
// pass. `rawOut` is standard output byte for byte, for binary data.
inline constexpr const char* kBareNewline = "<LF without CR>";

struct CommandResult {
    int exitStatus = -1;  // -1 when the process did not exit normally
    int signal = 0;       // the signal that ended it, if any (on Windows: the exception code)
    std::string out;
    std::string err;
    std::string rawOut;
    // The child's peak resident memory in KiB, where the system reports it
    // (runProgramWith on POSIX); -1 elsewhere.
    std::int64_t peakResidentKiB = -1;
};

// Runs `program` with `args` (argv[1] on), capturing stdout and stderr.
// `stdoutPath`, when given, replaces the capture of stdout with that file.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdoutPath = {});

// How runProgramWith sets up the child, for tests of a hostile environment.
enum class StdoutSetup {
    Captured,         // into CommandResult::out
    Closed,           // descriptor 1 closed before the program starts
    PipeClosedEarly,  // a pipe whose reader takes one line, then closes
    Appended,         // appended to RunOptions::stdoutPath
    // One file for both streams, as `>FILE 2>&1` gives: CommandResult::out
    // holds the two interleaved, `err` nothing.
    MergedWithErrors,
};

struct RunOptions {
    StdoutSetup stdoutSetup = StdoutSetup::Captured;
    std::string workingDir;               // the child's current folder, when given
    std::uint64_t addressSpaceLimit = 0;  // RLIMIT_AS in bytes, when not 0
    std::uint64_t fileSizeLimit = 0;      // RLIMIT_FSIZE in bytes, when not 0
    unsigned timeoutSeconds = 0;          // SIGALRM ends a child that runs longer
    std::string stdinPath;                // the child's standard input, when given
    // With StdoutSetup::Appended: the file standard output is appended to,
    // as `>> FILE` does (opening it does not truncate it).
    std::string stdoutPath;
    // On Windows only addressSpaceLimit (a job's memory limit) and
    // timeoutSeconds apply; a file size limit does not exist there.
};

CommandResult runProgramWith(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options);

// The system's own words for a few failures, as the tools print them.
enum class SystemFailure { FileNotFound, PathNotFound, AccessDenied, DiskFull, IsFolder };
std::string systemText(SystemFailure failure);

// True when the tests run under Wine rather than on Windows itself, for the
// few limits that Wine does not enforce.
bool runningUnderWine();

// The tools' WebAssembly build: with CELLPACK_WEB_TOOLS set to a web build
// folder (docs/development.md, "The web build"), runProgram and
// runProgramWith run its cellpack.js and cellunpack.js under node in place
// of the native tools they are given, with the same arguments, streams and
// folder; every other program runs as it is. The folder, or "" when unset
// (always on Windows).
const std::string& webToolsFolder();

bool runningWebTools();

// POSIX only: the command that runs `program` with `args`: the program and
// its arguments, or node, the tool's script and its arguments.
std::vector<std::string> toolCommand(const std::string& program,
                                     const std::vector<std::string>& args);

// In a child after fork: replaces it with toolCommand's command (node
// looked for on the PATH), or ends it with status 127.
[[noreturn]] void execTool(const std::string& program, const std::vector<std::string>& args);

// A fresh directory removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace cellpack::testing
