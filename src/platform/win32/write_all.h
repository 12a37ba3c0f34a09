// SPDX-License-Identifier: MIT
// The one loop that writes a buffer to a handle, for the console and for
// the files that safe replacement writes.
#pragma once

#include <windows.h>

#include <cstddef>

namespace cellpack::platform::win32 {

// Every byte reaches `handle`, or the error code of the failure. WriteFile
// takes at most a DWORD at a time, so large buffers go in pieces of 1 GiB;
// a write that takes nothing although bytes remain counts as a full disk.
inline DWORD writeAll(HANDLE handle, const void* data, std::size_t size) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    const auto* next = static_cast<const unsigned char*>(data);
    std::size_t left = size;
    while (left > 0) {
        const DWORD piece = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(handle, next, piece, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_DISK_FULL;
        next += written;
        left -= written;
    }
    return 0;
}

}  // namespace cellpack::platform::win32
