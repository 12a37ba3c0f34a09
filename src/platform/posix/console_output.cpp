#include "platform/console_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cellpack::platform {
namespace {

// Every byte reaches the stream, or the errno value of the failure; a write
// that takes nothing although bytes remain counts as a full device.
int writeAll(int fd, const char* data, std::size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

bool writeText(int fd, std::string_view text) {
    return writeAll(fd, text.data(), text.size()) == 0;
}

std::string writeBinary(int fd, std::span<const std::uint8_t> bytes) {
    const int error = writeAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return error == 0 ? std::string() : std::strerror(error);
}

void writeWithoutAllocating(int fd, std::string_view text) {
    writeAll(fd, text.data(), text.size());
}

}  // namespace cellpack::platform
