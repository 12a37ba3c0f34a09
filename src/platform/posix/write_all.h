// SPDX-License-Identifier: MIT
// The one loop that writes a buffer to a descriptor, for the console and for
// the files that safe replacement writes.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace cellpack::platform::posix {

// Every byte reaches `fd`, or the errno value of the failure. Interrupted
// writes are retried; a write that takes nothing although bytes remain
// counts as a full device.
inline int writeAll(int fd, const void* data, std::size_t size) {
    const auto* next = static_cast<const unsigned char*>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace cellpack::platform::posix
