// SPDX-License-Identifier: MIT
// Running the built binaries from the tests on Windows: CreateProcessW with
// the standard handles redirected, the command line quoted as the C runtime
// splits it.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "run_binary.h"

namespace cellpack::testing {
namespace {

// The folder the test started in. Under Wine the build's paths are Unix
// paths without a drive; they lie on the drive the tests start on, which
// stays right when a test moves into a scratch folder on another drive.
const std::filesystem::path gStartFolder = std::filesystem::current_path();

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string narrow(const wchar_t* wide, int length) {
    if (length == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::wstring programPath(const std::string& program) {
    std::filesystem::path path = widen(program);
    if (!path.has_root_name()) path = gStartFolder.root_name() / path;
    return path.wstring();
}

// One argument as CommandLineToArgvW and the C runtime read it back:
// quoted when it holds a space, a tab or a quote (or is empty); a run of
// backslashes doubled where a quote follows it.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        out.append(argument[i] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(argument[i]);
    }
    out.push_back(L'"');
    return out;
}

std::wstring commandLine(const std::wstring& program, const std::vector<std::string>& args) {
    std::wstring line = quoted(program);
    for (const std::string& arg : args) line += L" " + quoted(widen(arg));
    return line;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// CR LF back to '\n'; a bare LF marked, so that it shows in any comparison.
std::string fromText(const std::string& raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            text.push_back('\n');
            ++i;
        } else if (raw[i] == '\n') {
            text += kBareNewline;
            text.push_back('\n');
        } else {
            text.push_back(raw[i]);
        }
    }
    return text;
}

HANDLE inheritableFile(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An existing file as the child's standard input.
HANDLE inheritableInput(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An existing file that every write of the child goes to the end of, as
// `>> FILE` does: append access without write access lets the system put
// each write at the current end and keeps what is there.
HANDLE inheritableAppend(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.wstring().c_str(), FILE_GENERIC_WRITE & ~FILE_WRITE_DATA,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads up to and including the first newline, then closes the pipe, as
// `| head -1` does.
std::string readOneLineAndClose(HANDLE pipe) {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(pipe, &c, 1, &got, nullptr) && got == 1) {
        line.push_back(c);
        if (c == '\n') break;
    }
    CloseHandle(pipe);
    return line;
}

// A job that holds the child to `bytes` of committed memory.
HANDLE memoryLimitedJob(std::uint64_t bytes) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(bytes);
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

CommandResult run(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& options, const std::string& stdoutPath) {
    CommandResult result;
    if (options.fileSizeLimit != 0) {
        result.err = "a file size limit does not exist on Windows";
        return result;
    }
    ScratchDir capture;
    const std::filesystem::path outPath =
        stdoutPath.empty() ? capture.path() / "stdout" : std::filesystem::path(widen(stdoutPath));
    const std::filesystem::path errPath = capture.path() / "stderr";

    HANDLE pipeRead = nullptr;
    HANDLE childOut = nullptr;  // nullptr: the child's standard output is closed
    if (options.stdoutSetup == StdoutSetup::PipeClosedEarly) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&pipeRead, &childOut, &inherit, 0)) std::abort();
        SetHandleInformation(pipeRead, HANDLE_FLAG_INHERIT, 0);
    } else if (options.stdoutSetup == StdoutSetup::Captured ||
               options.stdoutSetup == StdoutSetup::MergedWithErrors) {
        childOut = inheritableFile(outPath);
    } else if (options.stdoutSetup == StdoutSetup::Appended) {
        childOut = inheritableAppend(widen(options.stdoutPath));
    }
    HANDLE childIn = nullptr;  // nullptr: the child has no standard input
    if (!options.stdinPath.empty()) childIn = inheritableInput(widen(options.stdinPath));
    if (childOut == INVALID_HANDLE_VALUE || childIn == INVALID_HANDLE_VALUE) {
        if (childOut != nullptr && childOut != INVALID_HANDLE_VALUE) CloseHandle(childOut);
        if (childIn != nullptr && childIn != INVALID_HANDLE_VALUE) CloseHandle(childIn);
        if (pipeRead != nullptr) CloseHandle(pipeRead);
        result.err = "cannot open the standard input or output of " + program;
        return result;
    }
    // Both streams through one handle share its file position, as 2>&1 does.
    const bool merged = options.stdoutSetup == StdoutSetup::MergedWithErrors;
    HANDLE childErr = merged ? childOut : inheritableFile(errPath);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = childErr;
    const std::wstring programW = programPath(program);
    std::wstring line = commandLine(programW, args);
    const std::wstring folder = widen(options.workingDir);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(programW.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                       nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    if (childOut != nullptr && childOut != INVALID_HANDLE_VALUE) CloseHandle(childOut);
    if (!merged && childErr != INVALID_HANDLE_VALUE) CloseHandle(childErr);
    if (childIn != nullptr) CloseHandle(childIn);
    if (!started) {
        if (pipeRead != nullptr) CloseHandle(pipeRead);
        result.err = "cannot start " + program;
        return result;
    }
    HANDLE job = nullptr;
    if (options.addressSpaceLimit != 0) {
        job = memoryLimitedJob(options.addressSpaceLimit);
        AssignProcessToJobObject(job, process.hProcess);
    }
    ResumeThread(process.hThread);
    if (pipeRead != nullptr) result.out = readOneLineAndClose(pipeRead);
    const DWORD wait = options.timeoutSeconds == 0 ? INFINITE : options.timeoutSeconds * 1000;
    if (WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        result.signal = -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (job != nullptr) CloseHandle(job);
    // Exception codes (an access violation is 0xC0000005) are no exit status.
    if (result.signal == 0 && code >= 0xC0000000u) {
        result.signal = static_cast<int>(code);
    } else if (result.signal == 0) {
        result.exitStatus = static_cast<int>(code);
    }
    if ((options.stdoutSetup == StdoutSetup::Captured || merged) && stdoutPath.empty())
        result.rawOut = slurp(outPath);
    if (options.stdoutSetup == StdoutSetup::PipeClosedEarly) result.rawOut = result.out;
    result.out = fromText(result.rawOut);
    result.err = fromText(slurp(errPath));
    return result;
}

}  // namespace

CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdoutPath) {
    return run(program, args, RunOptions{}, stdoutPath);
}

CommandResult runProgramWith(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options) {
    return run(program, args, options, {});
}

std::string systemText(SystemFailure failure) {
    DWORD code = 0;
    switch (failure) {
        case SystemFailure::FileNotFound:
            code = ERROR_FILE_NOT_FOUND;
            break;
        case SystemFailure::PathNotFound:
            code = ERROR_PATH_NOT_FOUND;
            break;
        case SystemFailure::AccessDenied:
            code = ERROR_ACCESS_DENIED;
            break;
        case SystemFailure::DiskFull:
            code = ERROR_DISK_FULL;
            break;
        case SystemFailure::IsFolder:
            code = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW-w64 does not name
            break;
    }
    wchar_t text[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, 512, nullptr);
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                          text[length - 1] == L' ' || text[length - 1] == L'.'))
        --length;
    // The message table lacks some codes (Wine's lacks 336): the tools then
    // name the number.
    if (length == 0) return "system error " + std::to_string(code);
    return narrow(text, static_cast<int>(length));
}

bool runningUnderWine() {
    // Wine's ntdll exports its version; Windows' does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The web build's tools are run under node by the POSIX test binary only.
const std::string& webToolsFolder() {
    static const std::string none;
    return none;
}

bool runningWebTools() {
    return false;
}

ScratchDir::ScratchDir() {
    std::random_device entropy;
    std::mt19937 random(entropy() ^ GetCurrentProcessId());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        std::filesystem::path candidate = base / ("cellpack-test-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
        if (error) std::abort();
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace cellpack::testing
