// SPDX-License-Identifier: MIT
// Removing the run's temporary files when a signal ends it: SIGINT, SIGTERM
// and SIGHUP (Ctrl-C, a build's timeout, a closed terminal), SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO (SIGPOLL),
// SIGPWR and the real-time signals, so that an interrupted run leaves
// nothing behind but what it had finished. SIGKILL cannot be caught: a run
// killed that way can leave one .NAME.cellpack-XXXXXX beside each output it
// was writing.
#pragma once

#include <signal.h>

#include "platform/tracked_paths.h"

namespace cellpack::platform::posix {

// The temporary files that the handler removes.
TrackedPaths<char>& temporaryFiles();

// Holds back the signals above while it lives, so that creating, renaming
// or removing a temporary file and changing the table happen as one step
// as far as the handler can tell. A signal that arrives meanwhile is
// handled when this object goes.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

// Installs the handler for each of the signals that has its default action:
// one that the process was started with ignored (nohup) stays ignored.
void removeTemporaryFilesOnInterrupt();

}  // namespace cellpack::platform::posix
