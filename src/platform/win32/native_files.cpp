// SPDX-License-Identifier: MIT
// The Windows side of safe replacement, with the same promises as on POSIX
// in Windows terms.
//
// A regular file (or a path where nothing stands yet) is replaced: the bytes
// go to a new temporary file in the same folder, are flushed to the disk
// (FlushFileBuffers), and one MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH puts it in the target's place. A device (NUL, CON,
// COM1, a named pipe) cannot be replaced and is written where it stands.
#include "platform/win32/native_files.h"

#include <utility>

#include "platform/win32/interrupt_cleanup.h"
#include "platform/win32/write_all.h"

namespace cellpack::platform::native {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Keeps the temporary file's name within the 255 characters of a name.
constexpr std::size_t kMaxNameStem = 200;

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// Where the last component of `path` starts: after the last separator, or
// after the colon of a drive-relative name such as "C:cells.bin".
std::size_t nameStart(const std::wstring& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) return i;
    }
    return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

// What an open handle to the target is, and for a link the path of the
// file it leads to, which the new content replaces.
Error describeOpenTarget(HANDLE handle, Target& target) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        target.kind = TargetKind::Device;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return GetLastError();
    target.attributes = info.dwFileAttributes;
    target.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TargetKind::Folder
                                                                          : TargetKind::RegularFile;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        wchar_t finalPath[MAX_PATH * 4];
        const DWORD length = GetFinalPathNameByHandleW(handle, finalPath, MAX_PATH * 4,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length > 0 && length < MAX_PATH * 4) target.path.assign(finalPath, length);
    }
    return 0;
}

}  // namespace

Error inspectTarget(const char* path, Target& target) {
    target.path = win32::toWide(path);
    if (target.path.empty()) return ERROR_FILE_NOT_FOUND;
    // A name that ends in a separator asks for a folder, and a file cannot
    // be written at a folder's name.
    if (isSeparator(target.path.back())) return win32::kErrorIsFolder;
    // No access asked for: this only looks. Backup semantics let a folder
    // be opened, so that it is named as one.
    const HANDLE handle = CreateFileW(target.path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Nothing there: a new file. A missing folder is ERROR_PATH_NOT_FOUND.
        target.kind = TargetKind::NewFile;
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    const Error error = describeOpenTarget(handle, target);
    CloseHandle(handle);
    return error;
}

// Opening the file for writing without truncating changes nothing.
Error checkWritable(const Target& target) {
    if ((target.attributes & FILE_ATTRIBUTE_READONLY) != 0) return ERROR_ACCESS_DENIED;
    const HANDLE handle = CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(handle);
    return 0;
}

Error openInPlace(const Target& target, Handle& handle) {
    handle = CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
}

// A name made of the target's and a number that no other file in the
// folder has yet. Others may delete it while it is open, as the interrupt
// handler does.
Error createTemporary(const Target& target, Temporary& temporary) {
    const std::size_t start = nameStart(target.path);
    const std::wstring stem = target.path.substr(0, start) + L"." +
                              target.path.substr(start, kMaxNameStem) + L".cellpack-";
    DWORD number = GetCurrentProcessId() * 7919u + GetTickCount();
    const win32::TableLocked locked;
    for (int attempt = 0; attempt < 100; ++attempt, number += 104729u) {
        wchar_t suffix[16];
        for (int i = 0; i < 8; ++i) suffix[i] = L"0123456789abcdef"[(number >> (28 - 4 * i)) & 15];
        suffix[8] = L'\0';
        temporary.path = stem + suffix;
        temporary.handle = CreateFileW(temporary.path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (temporary.handle != INVALID_HANDLE_VALUE) {
            temporary.slot = win32::temporaryFiles().add(temporary.path.c_str());
            return 0;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
    }
    return ERROR_FILE_EXISTS;
}

Error writeAll(Handle handle, std::span<const std::uint8_t> bytes) {
    return win32::writeAll(handle, bytes.data(), bytes.size());
}

Error flushToDisk(Handle handle) {
    return FlushFileBuffers(handle) ? 0 : GetLastError();
}

Error closeHandle(Handle handle) {
    return CloseHandle(handle) ? 0 : GetLastError();
}

Error moveIntoPlace(Temporary& temporary, const Target& target) {
    const win32::TableLocked locked;
    if (!MoveFileExW(temporary.path.c_str(), target.path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return GetLastError();
    win32::temporaryFiles().remove(std::exchange(temporary.slot, -1));
    return 0;
}

void removeTemporary(Temporary& temporary) {
    const win32::TableLocked locked;
    DeleteFileW(temporary.path.c_str());
    win32::temporaryFiles().remove(std::exchange(temporary.slot, -1));
}

std::string describe(Error error) {
    return win32::systemMessage(error);
}

}  // namespace cellpack::platform::native
