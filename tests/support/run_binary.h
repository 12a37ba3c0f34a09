// Running the built cellpack binary from end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cellpack::testing {

struct CommandResult {
    int exitStatus = -1;  // -1 when the process did not exit normally
    int signal = 0;       // the signal that ended it, if any
    std::string out;
    std::string err;
};

// Runs `program` with `args` (argv[1] on), capturing stdout and stderr.
// `stdoutPath`, when given, replaces the capture of stdout with that file.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdoutPath = {});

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
