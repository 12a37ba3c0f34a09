// SPDX-License-Identifier: MIT
#include "platform/console_output.h"

#include <unistd.h>

#include <cstring>

#include "platform/posix/write_all.h"

namespace cellpack::platform {

using posix::writeAll;

bool writeText(int fd, std::string_view text) {
    return writeAll(fd, text.data(), text.size()) == 0;
}

Status writeBinary(int fd, std::span<const std::uint8_t> bytes) {
    const int error = writeAll(fd, bytes.data(), bytes.size());
    if (error != 0) return fail(std::strerror(error));
    return {};
}

void writeWithoutAllocating(int fd, std::string_view text) {
    writeAll(fd, text.data(), text.size());
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

}  // namespace cellpack::platform
