// SPDX-License-Identifier: MIT
// Windows has no SIGPIPE or SIGXFSZ, and a closed standard handle is never
// reused by a later open, so starting up is about the command line (taken
// as UTF-16 from the system and handed on as UTF-8) and about the console's
// Ctrl-C.
#include "platform/process_start.h"

// windows.h first: shellapi.h builds on its definitions.
#include <windows.h>
//
#include <shellapi.h>

#include "platform/win32/interrupt_cleanup.h"
#include "platform/win32/wide_text.h"

namespace cellpack::platform {

void prepareProcess() {
    // Failures come back as error codes, never as a dialog box waiting for
    // someone to press a button (a missing drive, a crash in a build).
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Ctrl-C or a closed console during the write must not leave a
    // temporary file behind.
    win32::removeTemporaryFilesOnInterrupt();
}

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        strings_.assign(argv, argv + argc);
    } else {
        for (int i = 0; i < count; ++i)
            strings_.push_back(win32::toUtf8(wide[i], static_cast<int>(wcslen(wide[i]))));
        LocalFree(wide);
    }
    for (std::string& argument : strings_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

}  // namespace cellpack::platform
