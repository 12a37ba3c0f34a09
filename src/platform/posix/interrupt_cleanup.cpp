// SPDX-License-Identifier: MIT
#include "platform/posix/interrupt_cleanup.h"

#include <unistd.h>

namespace cellpack::platform::posix {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Filled before any code runs, so the handler never meets it half made.
constinit TrackedPaths<char> temporaryTable;

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls: unlink, sigaction, sigprocmask, raise. The
// signal then ends the process as it would have without the handler, so
// the exit status shows it.
void removeTemporariesAndEnd(int signal) {
    temporaryFiles().forEach([](const char* path) { ::unlink(path); });
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached: the signal's default action ends the process
}

}  // namespace

TrackedPaths<char>& temporaryFiles() {
    return temporaryTable;
}

// The tools run on one thread, so the process's mask is that thread's.
InterruptsHeld::InterruptsHeld() {
    const sigset_t held = endingSignals();
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void removeTemporaryFilesOnInterrupt() {
    struct sigaction handler {};
    handler.sa_handler = removeTemporariesAndEnd;
    // A second signal waits until the first has removed the files.
    handler.sa_mask = endingSignals();
    for (const int signal : kEndingSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &handler, nullptr);
    }
}

}  // namespace cellpack::platform::posix
