// SPDX-License-Identifier: MIT
// What a command does before anything else: the process set up so that
// failures reach the code as errors, and the command line as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace cellpack::platform {

// A reader of the report that goes away, or a file size limit, must come
// back as a failed write rather than end the process; a standard stream
// that the caller left closed is parked on the null device, so that no
// file the run opens can take its place and receive report lines. An
// interrupt (SIGINT, SIGTERM, SIGHUP and the other signals sent to end a
// run, interrupt_cleanup.h; on Windows a console control event) removes the run's temporary files
// before it ends the process.
void prepareProcess();

namespace detail {
// Set by prepareProcess for each standard descriptor it found closed; read
// on every write of a report line, so it is a plain array and not a call.
inline bool closedAtStart[3] = {false, false, false};
}  // namespace detail

// Whether standard descriptor `fd` (0 to 2) was closed when prepareProcess
// ran. Writes to it fail with "Bad file descriptor" rather than vanish into
// the null device that took its place. Always false on Windows.
inline bool startedClosed(int fd) {
    return fd >= 0 && fd <= 2 && detail::closedAtStart[fd];
}

// The command line as UTF-8 strings, argv[0] first. On POSIX these are the
// bytes given; on Windows the UTF-16 command line converted.
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);

    int argc() const { return static_cast<int>(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;  // into strings_, then nullptr
};

}  // namespace cellpack::platform
