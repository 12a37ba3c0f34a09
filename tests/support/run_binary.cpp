// SPDX-License-Identifier: MIT
#include "run_binary.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace cellpack::testing {
namespace {

// A file that cannot be opened reads as an empty string, so a stream whose capture file was never
// created comes back as "".
std::string slurp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

const std::string& webToolsFolder() {
    // The environment is read once, at the first call; changing the variable later in the same
    // process has no effect.
    static const std::string folder = [] {
        const char* value = std::getenv("CELLPACK_WEB_TOOLS");
        return std::string(value != nullptr ? value : "");
    }();
    return folder;
}

bool runningWebTools() {
    return !webToolsFolder().empty();
}

// The choice goes by file name alone, whatever the folder: with the web folder at /w, /b/cellpack
// and an argument x become node, /w/cellpack.js, x, while /b/other stays /b/other, x.
std::vector<std::string> toolCommand(const std::string& program,
                                     const std::vector<std::string>& args) {
    std::vector<std::string> command;
    const std::string name = std::filesystem::path(program).filename().string();
    if (!webToolsFolder().empty() && (name == "cellpack" || name == "cellunpack")) {
        command.push_back("node");
        command.push_back((std::filesystem::path(webToolsFolder()) / (name + ".js")).string());
    } else {
        command.push_back(program);
    }
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

namespace {

// The argv of toolCommand's command, and exec for it: node is looked for on
// the PATH, a native program is run by its path.
std::vector<char*> argvOf(std::vector<std::string>& command) {
    // The pointers lead into the strings of `command`, which must stay alive and unchanged until
    // exec has run.
    std::vector<char*> argv;
    for (std::string& arg : command) argv.push_back(arg.data());
    // exec finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Comes back only when exec has failed, so each caller follows it with _exit(127).
void execCommand(const std::vector<char*>& argv) {
    if (runningWebTools()) {
        ::execvp(argv[0], argv.data());
    } else {
        ::execv(argv[0], argv.data());
    }
}

}  // namespace

void execTool(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> command = toolCommand(program, args);
    execCommand(argvOf(command));
    ::_exit(127);
}

CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdoutPath) {
    ScratchDir capture;
    const std::string outPath = stdoutPath.empty() ? capture.file("stdout") : stdoutPath;
    const std::string errPath = capture.file("stderr");

    // Built before the fork, so the child has nothing to allocate between fork and exec.
    std::vector<std::string> command = toolCommand(program, args);
    const std::vector<char*> argv = argvOf(command);

    CommandResult result;
    pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit, not exit: the child must not flush stdio buffers or run exit handlers it copied
        // from the test process. The parent sees exitStatus 127.
        if (out < 0 || err < 0) ::_exit(127);
        ::dup2(out, 1);
        ::dup2(err, 2);
        execCommand(argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // At most one of these two holds; the other field keeps its default, -1 for exitStatus or 0
    // for signal.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // With a `stdoutPath` given, `out` and `rawOut` stay empty and the caller reads the file.
    if (stdoutPath.empty()) result.out = slurp(outPath);
    result.rawOut = result.out;
    result.err = slurp(errPath);
    return result;
}

namespace {

// In the child, between fork and exec: only calls that are safe there.
void setUpChild(const RunOptions& options, int stdoutFd, int stderrFd) {
    // Opened before the chdir below, so a relative stdinPath counts from the test's folder, not
    // from workingDir.
    if (!options.stdinPath.empty()) {
        const int in = ::open(options.stdinPath.c_str(), O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0) ::_exit(127);
        ::close(in);
    }
    if (options.stdoutSetup == StdoutSetup::Closed) {
        ::close(1);
    } else {
        ::dup2(stdoutFd, 1);
    }
    ::dup2(stderrFd, 2);
    // A descriptor of 2 or less is itself a standard stream and must stay open; -1, when nothing
    // was opened, is skipped too.
    if (stdoutFd > 2) ::close(stdoutFd);
    if (stderrFd > 2) ::close(stderrFd);
    // exec comes after this, so a relative program path is looked up from workingDir.
    if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(127);
    if (options.addressSpaceLimit != 0) {
        const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    if (options.fileSizeLimit != 0) {
        // Soft and hard limit alike. It holds for every regular file the child writes, the capture
        // files included.
        const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // A pending alarm survives exec, so the timeout goes on counting in the program itself.
    if (options.timeoutSeconds != 0) ::alarm(options.timeoutSeconds);
}

// Reads up to and including the first newline, then closes the pipe, as
// `| head -1` does.
std::string readOneLineAndClose(int fd) {
    std::string line;
    char c = 0;
    // One byte at a time, so nothing past the newline is taken. End of input or an error also ends
    // the loop, and the partial line is returned.
    while (::read(fd, &c, 1) == 1) {
        line.push_back(c);
        if (c == '\n') break;
    }
    ::close(fd);
    return line;
}

}  // namespace

CommandResult runProgramWith(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options) {
    ScratchDir capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");

    std::vector<std::string> command = toolCommand(program, args);
    // The web build's tools: node itself needs more address space than a
    // tool's limit, so the limit caps the module's memory instead, in
    // WebAssembly pages of 64 KiB, as a browser that grants no more does.
    RunOptions childOptions = options;
    if (options.addressSpaceLimit != 0 && command.front() == "node") {
        // Placed between node and the script, since node hands whatever follows the script to the
        // script. A limit of 64 MiB, 67108864 >> 16, gives 1024 pages; a partial page is dropped.
        command.insert(command.begin() + 1,
                       "--wasm-max-mem-pages=" + std::to_string(options.addressSpaceLimit >> 16));
        childOptions.addressSpaceLimit = 0;
    }
    // Only after the insert above, which moves the strings these pointers lead to.
    const std::vector<char*> argv = argvOf(command);

    int pipeFds[2] = {-1, -1};
    int stdoutFd = -1;
    if (options.stdoutSetup == StdoutSetup::PipeClosedEarly) {
        // Close-on-exec keeps the original descriptors out of the program; the copies dup2 makes
        // on 1 and 2 lack the flag and stay open.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) std::abort();
        stdoutFd = pipeFds[1];
    } else if (options.stdoutSetup == StdoutSetup::Captured ||
               options.stdoutSetup == StdoutSetup::MergedWithErrors) {
        stdoutFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else if (options.stdoutSetup == StdoutSetup::Appended) {
        // Without O_CREAT: the file must exist already.
        stdoutFd = ::open(options.stdoutPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    const int stderrFd =
        options.stdoutSetup == StdoutSetup::MergedWithErrors
            ? ::fcntl(stdoutFd, F_DUPFD_CLOEXEC, 3)  // one offset for both, as 2>&1 shares
            : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    CommandResult result;
    const pid_t child = ::fork();
    if (child == 0) {
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        setUpChild(childOptions, stdoutFd, stderrFd);
        execCommand(argv);
        ::_exit(127);
    }
    // The parent's copy of the write end has to go before the read below, or a child that ends
    // without a newline would never bring end of input.
    if (stdoutFd >= 0) ::close(stdoutFd);
    if (stderrFd >= 0) ::close(stderrFd);
    // Read before the wait: a child blocked on a full pipe would otherwise never end.
    if (pipeFds[0] >= 0) result.out = readOneLineAndClose(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this child alone, not of all children so far.
    if (::wait4(child, &status, 0, &usage) == child) result.peakResidentKiB = usage.ru_maxrss;
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // PipeClosedEarly already has its line in `out`; Closed and Appended leave it empty.
    if (options.stdoutSetup == StdoutSetup::Captured ||
        options.stdoutSetup == StdoutSetup::MergedWithErrors)
        result.out = slurp(outPath);
    result.rawOut = result.out;
    result.err = slurp(errPath);
    return result;
}

std::string systemText(SystemFailure failure) {
    switch (failure) {
        // errno has one code for both a missing file and a missing folder on the way to it.
        case SystemFailure::FileNotFound:
        case SystemFailure::PathNotFound:
            return std::strerror(ENOENT);
        case SystemFailure::AccessDenied:
            return std::strerror(EACCES);
        case SystemFailure::DiskFull:
            return std::strerror(ENOSPC);
        case SystemFailure::IsFolder:
            return std::strerror(EISDIR);
    }
    return {};
}

bool runningUnderWine() {
    return false;
}

ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cellpack-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the X's in `pattern`.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken away the folder's own permissions, without which its entries could not
    // be listed or removed. Errors are dropped, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace cellpack::testing
