// SPDX-License-Identifier: MIT
#include "platform/console_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/system_words.h"
#include "platform/posix/write_all.h"
#include "platform/process_start.h"

namespace cellpack::platform {
namespace {

// A standard stream the caller closed takes no data: what goes there is
// lost, and the run must say so instead of succeeding.
int writeToStream(int fd, const void* data, std::size_t size) {
    if (startedClosed(fd)) return EBADF;
    return posix::writeAll(fd, data, size);
}

}  // namespace

bool writeText(int fd, std::string_view text) {
    return writeToStream(fd, text.data(), text.size()) == 0;
}

Status writeBinary(int fd, std::span<const std::uint8_t> bytes) {
    const int error = writeToStream(fd, bytes.data(), bytes.size());
    if (error != 0) return fail(posix::systemWords(error));
    return {};
}

void writeWithoutAllocating(int fd, std::string_view text) {
    writeToStream(fd, text.data(), text.size());
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

}  // namespace cellpack::platform
