// SPDX-License-Identifier: MIT
#include "platform/posix/interrupt_cleanup.h"

#include <unistd.h>

namespace cellpack::platform::posix {
namespace {

// The signals that end a process by default and that may come while a run
// writes: from a terminal (INT, QUIT), a build's timeout or a closed
// terminal (TERM, HUP, ALRM), a scheduler's limits (XCPU, VTALRM, PROF),
// another program (USR1, USR2, the real-time signals) or the system (POLL,
// PWR). SIGPIPE and SIGXFSZ are ignored from the start instead, so that a
// failed write is reported as one (process_start.cpp).
constexpr int kEndingSignals[] = {
    SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,  // SIGIO on Linux; SIGPOLL's default action ends the process wherever it exists
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Calls `visit` with each ending signal. The real-time signals' numbers are
// known only when the process runs.
template <class Visit>
void forEachEndingSignal(Visit visit) {
    for (const int signal : kEndingSignals) visit(signal);
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
#endif
}

// Filled before any code runs, so the handler never meets it half made.
constinit TrackedPaths<char> temporaryTable;

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    forEachEndingSignal([&set](int signal) { sigaddset(&set, signal); });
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
    forEachEndingSignal([&handler](int signal) {
        // A signal the process was started with ignored stays ignored, and
        // one that already has a handler (a profiler's SIGPROF) keeps it.
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) return;
        ::sigaction(signal, &handler, nullptr);
    });
}

}  // namespace cellpack::platform::posix
