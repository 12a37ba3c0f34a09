// SPDX-License-Identifier: MIT
// The POSIX calls under safe replacement: errno values, file descriptors
// and paths as the bytes given. safe_replace.cpp puts them in order; each
// call here does one system step and answers 0 or the errno of its failure.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

#include "platform/replace_target.h"

namespace cellpack::platform::native {

using Error = int;   // an errno value; 0 for success
using Handle = int;  // a file descriptor
inline constexpr Handle kNoHandle = -1;

inline constexpr Error kIsFolder = EISDIR;
inline constexpr Error kNotPrepared = EINVAL;

// The file a path leads to, every symbolic link in its last component
// followed as opening the path would follow them.
struct Target {
    std::string path;
    TargetKind kind = TargetKind::NewFile;
    struct stat info {};  // of an existing file
};

// A temporary file beside its target, while it exists under its own name.
// The path stays where it is in memory until the file is gone: the table
// of files that an interrupt removes points to it.
struct Temporary {
    std::string path;
    Handle handle = kNoHandle;
    int slot = -1;  // in posix::temporaryFiles()
};

// Follows `path` to what stands there. A path that is empty or ends in a
// slash fails here, as it cannot name a file.
Error inspectTarget(const char* path, Target& target);

// Replacing needs only the folder's permission; a file that the user could
// not open for writing is refused, so that the rename never bypasses the
// file's own protection.
Error checkWritable(const Target& target);

// Opens a device or FIFO for writing where it stands. A FIFO without a
// reader fails at once (ENXIO) instead of waiting for one.
Error openInPlace(const Target& target, Handle& handle);

// Creates a new file beside the target, named after it, open for writing,
// and enters it in the table of files that an interrupt removes. On failure
// nothing is left behind.
Error createTemporary(const Target& target, Temporary& temporary);

// Gives the temporary file the permissions the target has, or for a new
// file the ones that creating it directly would give.
Error matchPermissions(const Temporary& temporary, const Target& target);

// Every byte reaches the file, retrying short and interrupted writes.
Error writeAll(Handle handle, std::span<const std::uint8_t> bytes);

// The content reaches the disk.
Error flushToDisk(Handle handle);

Error closeHandle(Handle handle);

// Renames the finished temporary file over the target in one step. On
// success the temporary name is gone, and so is its entry in the table.
Error moveIntoPlace(Temporary& temporary, const Target& target);

// Deletes the temporary file and its entry in the table; for every way out
// before moveIntoPlace.
void removeTemporary(Temporary& temporary);

// The system's words for `error`.
std::string describe(Error error);

}  // namespace cellpack::platform::native
