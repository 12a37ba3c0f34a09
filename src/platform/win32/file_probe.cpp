// SPDX-License-Identifier: MIT
// Files on Windows are opened through the wide API, so a UTF-8 path with any
// characters reaches the file system intact; the C stream the readers use
// is then made from the handle.
#include "platform/file_probe.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/win32/wide_text.h"

namespace cellpack::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// GetFileAttributesW reports failure as INVALID_FILE_ATTRIBUTES, a value with all bits set, the
// directory bit included. Without the first test, a missing path would count as a folder.
bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileIdentity identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(handle);
    // NUL and the console: known, and never the same file as another.
    if (type == FILE_TYPE_CHAR) return FileIdentity{true, 0, 0, true};
    // A pipe, or a disk file whose query fails, gets the default identity. `info` is filled only
    // for a disk file.
    if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) return {};
    // The braces widen the high half to 64 bits before the shift; shifting a 32-bit value by 32
    // would be undefined. High 1 and low 2 give 0x100000002.
    return FileIdentity{true, info.dwVolumeSerialNumber,
                        std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

HANDLE standardHandle(int fd) {
    if (fd == 0) return GetStdHandle(STD_INPUT_HANDLE);
    if (fd == 1) return GetStdHandle(STD_OUTPUT_HANDLE);
    if (fd == 2) return GetStdHandle(STD_ERROR_HANDLE);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// Returns at most `count` bytes. Every failure gives an empty vector, so a caller cannot tell an
// unreadable file from an empty one.
std::vector<std::uint8_t> startOfRegularFile(const char* path, std::size_t count) {
    const std::wstring wide = win32::toWide(path);
    if (isFolder(wide)) return {};
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::vector<std::uint8_t> bytes;
    // The type is checked before reading, because a read from a pipe or console could block or use
    // up input meant for another reader.
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        bytes.resize(count);
        DWORD got = 0;
        if (!ReadFile(handle, bytes.data(), static_cast<DWORD>(count), &got, nullptr)) got = 0;
        // Cuts the buffer to what arrived: with `count` 16 and a file of 5 bytes, 5 remain, and
        // after a failed read none.
        bytes.resize(got);
    }
    CloseHandle(handle);
    return bytes;
}

Result<OpenFile> openForReading(const char* path) {
    const std::wstring wide = win32::toWide(path);
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Saved before isFolder runs, since its own system call can overwrite the last error.
        // Opening a folder without backup semantics fails with access denied, hence the second
        // look that picks the clearer message.
        const DWORD code = GetLastError();
        return fail(win32::systemMessage(
            code == ERROR_ACCESS_DENIED && isFolder(wide) ? win32::kErrorIsFolder : code));
    }
    // On success the descriptor owns the handle, so from here _close releases both. Only when this
    // call fails must the handle be closed directly.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return fail(win32::systemMessage(ERROR_TOO_MANY_OPEN_FILES));
    }
    // The stream takes over the descriptor only if _fdopen succeeds; otherwise it still has to be
    // closed here.
    OpenFile file(_fdopen(fd, "rb"));
    if (!file) {
        _close(fd);
        return fail(win32::systemMessage(ERROR_NOT_ENOUGH_MEMORY));
    }
    return file;
}

// The C runtime reads the file, so its errno tells why a read failed.
Result<std::size_t> readFrom(std::FILE* file, std::span<std::uint8_t> bytes) {
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    // A short count alone is no failure, as it also marks the end of the file: asking for 16 bytes
    // with 10 left returns 10.
    if (got < bytes.size() && std::ferror(file)) return fail(std::strerror(errno));
    return got;
}

// ReadFile at an offset: the OVERLAPPED record carries the offset for a
// handle opened for ordinary (synchronous) reads. The end of the file is a
// read of 0 bytes, or ERROR_HANDLE_EOF.
Result<std::size_t> readAt(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return fail(win32::systemMessage(ERROR_INVALID_HANDLE));
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::uint64_t at = offset + got;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD want = static_cast<DWORD>(std::min(bytes.size() - got, kMostAtOnce));
        DWORD read = 0;
        if (!ReadFile(handle, bytes.data() + got, want, &read, &place)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            return fail(win32::systemMessage(error));
        }
        if (read == 0) break;
        got += read;
    }
    return got;
}

Status seekTo(std::FILE* file, std::uint64_t offset) {
    // _fseeki64 takes a signed offset. 2^63 - 1 still passes, while 2^63 would turn negative in
    // the cast below.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<__int64>::max())) {
        return fail(std::strerror(EOVERFLOW));
    }
    if (_fseeki64(file, static_cast<__int64>(offset), SEEK_SET) != 0) {
        return fail(std::strerror(errno));
    }
    return {};
}

std::FILE* binaryStandardInput() {
    // In text mode the C runtime would turn CR LF into LF and take Ctrl-Z for the end of input, so
    // this must come before the first read.
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

// Asks the handle beneath the stream, so neither the read position nor the buffered data changes.
Result<FileProbe> probeOpenFile(std::FILE* file) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return fail(win32::systemMessage(ERROR_INVALID_HANDLE));
    FileProbe probe;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        probe.kind = FileKind::Stream;
        return probe;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return fail(win32::systemMessage(GetLastError()));
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        probe.kind = FileKind::Folder;
        return probe;
    }
    probe.kind = FileKind::Regular;
    // Joined as in identityOf: high 1 and low 0 make 4 GiB.
    probe.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    return probe;
}

std::string folderReason() {
    return win32::systemMessage(win32::kErrorIsFolder);
}

FileIdentity identifyPath(const char* path) {
    // No access asked for: the identity of a file that cannot be read is
    // still known. Backup semantics let a folder be opened too.
    const HANDLE handle = CreateFileW(win32::toWide(path).c_str(), 0, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const FileIdentity identity = identityOf(handle);
    CloseHandle(handle);
    return identity;
}

// A link to a file that exists is known by that file's identity; one to
// nothing is replaced where it stands (MoveFileExW replaces the link).
std::string writtenPath(const char* path) {
    return path;
}

FileIdentity identifyStandardStream(int fd) {
    const HANDLE handle = standardHandle(fd);
    // GetStdHandle gives null when the process has no such handle, and INVALID_HANDLE_VALUE when
    // it fails; standardHandle also returns the latter for descriptors other than 0 to 2.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
    return identityOf(handle);
}

// Compares ordinally and ignores case, independent of the user's locale: "Cells.bin" equals
// "cells.BIN". The whole strings are compared, so folder parts are not resolved. A failed
// comparison returns 0 and counts as different.
bool sameNameInFolder(const std::string& a, const std::string& b) {
    const std::wstring wideA = win32::toWide(a.c_str());
    const std::wstring wideB = win32::toWide(b.c_str());
    return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace cellpack::platform
