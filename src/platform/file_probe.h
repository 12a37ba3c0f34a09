// SPDX-License-Identifier: MIT
// Opening files for reading, telling what kind of file an open stream is,
// and telling whether two paths name the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace cellpack::platform {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// A C stream that closes itself.
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;

// Opens the file at the UTF-8 `path` for reading bytes as they are stored,
// or answers the system's words for why it cannot.
Result<OpenFile> openForReading(const char* path);

// Reads into `bytes` as many as `file` still holds, up to its size: fewer
// only at the end of the file. Answers the count, or the system's words
// for a failed read.
Result<std::size_t> readFrom(std::FILE* file, std::span<std::uint8_t> bytes);

// Reads into `bytes` from `offset` bytes into the regular file `file`,
// without moving its reading position: as many as the file holds there, up
// to its end (fewer only where the file ends). Answers the count, or the
// system's words for a failed read.
Result<std::size_t> readAt(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> bytes);

// Moves the reading position of `file` to `offset` bytes from its start.
Status seekTo(std::FILE* file, std::uint64_t offset);

// The first `count` bytes (fewer when it is shorter) of the regular file at
// the UTF-8 `path`, to tell what it holds before it is replaced; empty when
// nothing readable stands there or it is no regular file (a folder, a
// device, a FIFO, which are never opened here).
std::vector<std::uint8_t> startOfRegularFile(const char* path, std::size_t count);

// Standard input, set to give the bytes as they come (on Windows the C
// runtime would otherwise turn CR LF into LF and stop at a Ctrl-Z byte),
// for a sheet or packed file read from a pipe.
std::FILE* binaryStandardInput();

enum class FileKind {
    Regular,  // a file on a disk: its size is known and it can be read at any offset
    Folder,
    Stream,  // a pipe, a console, a device: read front to back, length unknown
};

struct FileProbe {
    FileKind kind = FileKind::Stream;
    std::uint64_t size = 0;  // for a regular file
};

// What `file` is, or the system's words for why that cannot be told.
Result<FileProbe> probeOpenFile(std::FILE* file);

// The system's words for a folder given where a file is to be read.
std::string folderReason();

// Which file a path or a stream leads to, as the file system knows it:
// device and inode on POSIX, volume serial number and file index on Windows.
// Two identities are equal exactly when both lead to the same file, through
// any link or alias.
struct FileIdentity {
    bool known = false;  // false: nothing there, or it cannot be examined
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    // A terminal, a console or the null device: reading and writing it in
    // one run destroys nothing, so it is never the same file as another.
    bool device = false;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The file at the UTF-8 `path`, symbolic links followed.
FileIdentity identifyPath(const char* path);

// The path whose file writing to the UTF-8 `path` creates or replaces, by
// the rule that safe replacement follows: on POSIX the end of the symbolic
// links of its last component, also where that is a name with nothing there
// yet (a dangling link); on Windows, which replaces a dangling link itself,
// `path`. `path` too when no link stands there or one cannot be read.
std::string writtenPath(const char* path);

// The file connected to standard stream `fd` (0 input, 1 output, 2 errors).
FileIdentity identifyStandardStream(int fd);

// True when `a` and `b`, names of entries in one folder, name the same
// entry: the same bytes on POSIX, the same but for letter case on Windows,
// whose file names are case-insensitive. For files that do not exist yet,
// which have no identity to compare.
bool sameNameInFolder(const std::string& a, const std::string& b);

// True when both identities are known and lead to the same file, one that
// writing to would destroy.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.known && !a.device && a == b;
}

inline bool sameFile(const char* pathA, const char* pathB) {
    return sameFile(identifyPath(pathA), identifyPath(pathB));
}

}  // namespace cellpack::platform
