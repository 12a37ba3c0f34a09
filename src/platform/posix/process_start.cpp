// SPDX-License-Identifier: MIT
#include "platform/process_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <csignal>

#include "platform/posix/interrupt_cleanup.h"

namespace cellpack::platform {
namespace {

// A descriptor among 0, 1 and 2 that the caller left closed would be handed
// out by the next open, and report lines could then land in a file the run
// opened. Parking it on /dev/null keeps every write where it belongs; the
// writes to it still fail (console_output.cpp), as they would have.
void fillClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        detail::closedAtStart[fd] = true;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// emscripten keeps a umask of its own, 0777 from the start, in place of
// the process's. Under node (the web build's tools, which write the real
// file system) the process's own is taken, so that new files get the
// modes the native tools give them; in a browser there is none to take.
void takeTheProcessUmask() {
#ifdef __EMSCRIPTEN__
    const int mask = EM_ASM_INT({
        return typeof process == 'object' && typeof process.umask == 'function' ? process.umask()
                                                                                : -1;
    });
    if (mask >= 0) ::umask(static_cast<mode_t>(mask));
#endif
}

}  // namespace

void prepareProcess() {
    takeTheProcessUmask();
    // A report reader that goes away (`cellpack a.bmp a.bin | head -1`) must
    // not end the run: the packed file is still written.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which
    // the output code handles, instead of the signal ending the process with
    // a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    fillClosedStandardDescriptors();
    // Ctrl-C, a timeout's SIGTERM, a closed terminal's SIGHUP or another
    // signal sent to end the run during the write must not leave a
    // temporary file behind.
    posix::removeTemporaryFilesOnInterrupt();
}

Utf8Arguments::Utf8Arguments(int argc, char** argv) : strings_(argv, argv + argc) {
    for (std::string& argument : strings_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

}  // namespace cellpack::platform
