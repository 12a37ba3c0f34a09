// SPDX-License-Identifier: MIT
// Removing the run's temporary files when a console control event ends it
// (Ctrl-C, Ctrl-Break, the console closed, logoff, shutdown), so that an
// interrupted run leaves nothing behind but what it had finished. A run
// ended by TerminateProcess (Task Manager, taskkill /F) cannot do this and
// can leave one .NAME.cellpack-XXXXXXXX beside each output it was writing.
#pragma once

#include <windows.h>

#include "platform/tracked_paths.h"

namespace cellpack::platform::win32 {

// The temporary files that the handler removes.
TrackedPaths<wchar_t>& temporaryFiles();

// The handler runs on a thread of its own while the run goes on, so
// creating, moving or removing a temporary file and changing the table
// happen under this lock. The handler takes it and never gives it back:
// once it has removed the files, the run can make no new one before the
// process ends.
class TableLocked {
public:
    TableLocked();
    ~TableLocked();
    TableLocked(const TableLocked&) = delete;
    TableLocked& operator=(const TableLocked&) = delete;
};

void removeTemporaryFilesOnInterrupt();

}  // namespace cellpack::platform::win32
