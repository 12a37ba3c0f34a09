// SPDX-License-Identifier: MIT
// The Windows calls under safe replacement: Windows error codes, handles
// and UTF-16 paths. safe_replace.cpp puts them in order; each call here does
// one system step and answers 0 or the error code of its failure.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/replace_target.h"
#include "platform/win32/wide_text.h"

namespace cellpack::platform::native {

using Error = DWORD;  // a Windows error code; 0 for success
using Handle = HANDLE;
inline const Handle kNoHandle = INVALID_HANDLE_VALUE;

inline constexpr Error kIsFolder = win32::kErrorIsFolder;
inline constexpr Error kNotPrepared = ERROR_INVALID_PARAMETER;

// The file a path leads to, at the end of any symbolic link.
struct Target {
    std::wstring path;
    TargetKind kind = TargetKind::NewFile;
    DWORD attributes = 0;  // of an existing file
};

// A temporary file beside its target, while it exists under its own name.
// The path stays where it is in memory until the file is gone: the table
// of files that an interrupt removes points to it.
struct Temporary {
    std::wstring path;
    Handle handle = INVALID_HANDLE_VALUE;
    int slot = -1;  // in win32::temporaryFiles()
};

// Follows `path` to what stands there. A path that is empty or ends in a
// separator fails here, as it cannot name a file.
Error inspectTarget(const char* path, Target& target);

// Replacing needs only the folder's permission; a file that the user could
// not open for writing (the read-only attribute, or an access control list
// that denies it) is refused, so that the move never bypasses the file's
// own protection.
Error checkWritable(const Target& target);

// Opens a device (NUL, CON, COM1, a named pipe) for writing where it stands.
Error openInPlace(const Target& target, Handle& handle);

// Creates a new file beside the target, named after it, open for writing,
// and enters it in the table of files that an interrupt removes. On failure
// nothing is left behind.
Error createTemporary(const Target& target, Temporary& temporary);

// Nothing to do: a new file in the folder takes the folder's permissions.
inline Error matchPermissions(const Temporary&, const Target&) {
    return 0;
}

// Every byte reaches the file, in pieces that WriteFile takes.
Error writeAll(Handle handle, std::span<const std::uint8_t> bytes);

// The content reaches the disk.
Error flushToDisk(Handle handle);

Error closeHandle(Handle handle);

// Moves the finished temporary file over the target in one step. On
// success the temporary name is gone, and so is its entry in the table.
Error moveIntoPlace(Temporary& temporary, const Target& target);

// Deletes the temporary file and its entry in the table; for every way out
// before moveIntoPlace.
void removeTemporary(Temporary& temporary);

// The system's words for `error`.
std::string describe(Error error);

}  // namespace cellpack::platform::native
