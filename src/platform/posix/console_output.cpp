#include "platform/console_output.h"

#include <cstring>

#include "platform/posix/write_all.h"

namespace cellpack::platform {

using posix::writeAll;

bool writeText(int fd, std::string_view text) {
    return writeAll(fd, text.data(), text.size()) == 0;
}

std::string writeBinary(int fd, std::span<const std::uint8_t> bytes) {
    const int error = writeAll(fd, bytes.data(), bytes.size());
    return error == 0 ? std::string() : std::strerror(error);
}

void writeWithoutAllocating(int fd, std::string_view text) {
    writeAll(fd, text.data(), text.size());
}

}  // namespace cellpack::platform
