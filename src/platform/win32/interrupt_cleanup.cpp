// SPDX-License-Identifier: MIT
#include "platform/win32/interrupt_cleanup.h"

namespace cellpack::platform::win32 {
namespace {

constinit TrackedPaths<wchar_t> temporaryTable;
constinit SRWLOCK tableLock = SRWLOCK_INIT;

// A temporary file that the run still holds open is only marked for
// deletion (it was opened with FILE_SHARE_DELETE for this); it goes when
// the process ends and its handles close.
BOOL WINAPI removeTemporariesAndEnd(DWORD) {
    AcquireSRWLockExclusive(&tableLock);
    temporaryTable.forEach([](const wchar_t* path) { DeleteFileW(path); });
    return FALSE;  // the next handler, the system's, ends the process
}

}  // namespace

TrackedPaths<wchar_t>& temporaryFiles() {
    return temporaryTable;
}

TableLocked::TableLocked() {
    AcquireSRWLockExclusive(&tableLock);
}

TableLocked::~TableLocked() {
    ReleaseSRWLockExclusive(&tableLock);
}

void removeTemporaryFilesOnInterrupt() {
    SetConsoleCtrlHandler(removeTemporariesAndEnd, TRUE);
}

}  // namespace cellpack::platform::win32
