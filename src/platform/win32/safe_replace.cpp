// Writing a finished file on Windows so that nobody ever finds it half
// written, with the same promises as on POSIX in Windows terms.
//
// A regular file (or a path where nothing stands yet) is replaced: the bytes
// go to a new temporary file in the same folder, are flushed to the disk
// (FlushFileBuffers), and one MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH puts it in the target's place. Until then the old
// file is untouched, and on any failure the temporary file is deleted.
//
// A file the user may not write (the read-only attribute, or an access
// control list that denies writing) is refused, although the folder would
// allow replacing it. A device (NUL, CON, COM1, a named pipe) cannot be
// replaced and is written where it stands, with the same checks.
//
// Failures travel as Windows error codes; only the public function turns
// one into the system's words.
#include "platform/safe_replace.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "platform/win32/wide_text.h"
#include "platform/win32/write_all.h"

namespace cellpack::platform {
namespace {

using win32::writeAll;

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

DWORD closeChecked(HANDLE handle) {
    return CloseHandle(handle) ? 0 : GetLastError();
}

// The temporary file beside the target. Until commit() it is deleted when
// this object goes, on every path out: an early return or an exception.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        if (created_ && !committed_) DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // A new file named after the target, with a number that no other
    // file in the folder has yet.
    DWORD create(const std::wstring& target) {
        const std::size_t start = nameStart(target);
        const std::wstring stem =
            target.substr(0, start) + L"." + target.substr(start, kMaxNameStem) + L".cellpack-";
        DWORD number = GetCurrentProcessId() * 7919u + GetTickCount();
        for (int attempt = 0; attempt < 100; ++attempt, number += 104729u) {
            wchar_t suffix[16];
            for (int i = 0; i < 8; ++i)
                suffix[i] = L"0123456789abcdef"[(number >> (28 - 4 * i)) & 15];
            suffix[8] = L'\0';
            path_ = stem + suffix;
            handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE) {
                created_ = true;
                return 0;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
        }
        return ERROR_FILE_EXISTS;
    }
    DWORD close() { return closeChecked(std::exchange(handle_, INVALID_HANDLE_VALUE)); }
    void commit() { committed_ = true; }

    HANDLE handle() const { return handle_; }
    const wchar_t* path() const { return path_.c_str(); }

private:
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool created_ = false;
    bool committed_ = false;
};

// A regular file, or nothing yet: new content in a temporary file beside
// it, written and flushed, ready for the move.
DWORD prepareRegularFile(const std::wstring& target, std::span<const std::uint8_t> bytes,
                         TemporaryFile& temporary) {
    if (DWORD error = temporary.create(target); error != 0) return error;
    if (DWORD error = writeAll(temporary.handle(), bytes.data(), bytes.size()); error != 0)
        return error;
    if (!FlushFileBuffers(temporary.handle())) return GetLastError();
    return temporary.close();
}

// The one step that swaps the whole content.
DWORD commitRegularFile(const std::wstring& target, TemporaryFile& temporary) {
    if (!MoveFileExW(temporary.path(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return GetLastError();
    temporary.commit();
    return 0;
}

// A device: opened as it stands and written, never replaced.
DWORD writeInPlace(const std::wstring& path, std::span<const std::uint8_t> bytes) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    const DWORD error = writeAll(handle, bytes.data(), bytes.size());
    const DWORD closeError = closeChecked(handle);
    return error != 0 ? error : closeError;
}

// What the path names: the file at the end of any symbolic link, and what
// kind of thing it is.
struct ResolvedTarget {
    std::wstring path;
    bool exists = false;
    bool device = false;
    DWORD attributes = 0;
};

DWORD resolveTarget(const std::wstring& path, ResolvedTarget& target) {
    target.path = path;
    // No access asked for: this only looks. Backup semantics let a folder
    // be opened, so that it is named as one.
    const HANDLE handle = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Nothing there: a new file. A missing folder is ERROR_PATH_NOT_FOUND.
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    target.exists = true;
    DWORD error = 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        target.device = true;
    } else if (!GetFileInformationByHandle(handle, &info)) {
        error = GetLastError();
    } else {
        target.attributes = info.dwFileAttributes;
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // A link: the new content replaces the file it leads to.
            wchar_t finalPath[MAX_PATH * 4];
            const DWORD length = GetFinalPathNameByHandleW(handle, finalPath, MAX_PATH * 4,
                                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (length > 0 && length < MAX_PATH * 4) target.path.assign(finalPath, length);
        }
    }
    CloseHandle(handle);
    return error;
}

// Replacing needs only the folder's permission; refuse a file that the user
// could not open for writing, so that the move never bypasses the file's own
// protection. Opening it for writing without truncating changes nothing.
DWORD checkWritable(const ResolvedTarget& target) {
    if ((target.attributes & FILE_ATTRIBUTE_READONLY) != 0) return ERROR_ACCESS_DENIED;
    const HANDLE handle = CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(handle);
    return 0;
}

}  // namespace

// What prepareReplacement leaves for commitReplacement: the resolved target
// and either its finished temporary file or, for a device that is written
// where it stands, the bytes still to write.
struct PreparedReplacement::State {
    ResolvedTarget target;
    bool inPlace = false;
    std::span<const std::uint8_t> bytes;
    std::optional<TemporaryFile> temporary;
};

namespace {

DWORD prepareTarget(const char* path, std::span<const std::uint8_t> bytes,
                    PreparedReplacement::State& state) {
    const std::wstring wide = win32::toWide(path);
    if (wide.empty()) return ERROR_FILE_NOT_FOUND;
    // A name that ends in a separator asks for a folder, and a file cannot
    // be written at a folder's name.
    if (isSeparator(wide.back())) return win32::kErrorIsFolder;

    ResolvedTarget& target = state.target;
    if (DWORD error = resolveTarget(wide, target); error != 0) return error;
    if (target.exists && target.device) {
        state.inPlace = true;
        state.bytes = bytes;
        return 0;
    }
    if (target.exists && (target.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return win32::kErrorIsFolder;
    if (target.exists) {
        if (DWORD error = checkWritable(target); error != 0) return error;
    }
    state.temporary.emplace();
    return prepareRegularFile(target.path, bytes, *state.temporary);
}

DWORD commitTarget(PreparedReplacement::State& state) {
    if (state.inPlace) return writeInPlace(state.target.path, state.bytes);
    return commitRegularFile(state.target.path, *state.temporary);
}

std::string errorText(DWORD error) {
    if (error == 0) return {};
    return win32::systemMessage(error);
}

}  // namespace

PreparedReplacement::PreparedReplacement() = default;
PreparedReplacement::~PreparedReplacement() = default;

std::string prepareReplacement(const char* path, std::span<const std::uint8_t> bytes,
                               PreparedReplacement& prepared) {
    prepared.state_ = std::make_unique<PreparedReplacement::State>();
    const DWORD error = prepareTarget(path, bytes, *prepared.state_);
    if (error != 0) prepared.state_.reset();
    return errorText(error);
}

std::string commitReplacement(PreparedReplacement& prepared) {
    if (!prepared.state_) return win32::systemMessage(ERROR_INVALID_PARAMETER);
    const DWORD error = commitTarget(*prepared.state_);
    prepared.state_.reset();
    return errorText(error);
}

void abandonReplacement(PreparedReplacement& prepared) {
    prepared.state_.reset();
}

}  // namespace cellpack::platform
