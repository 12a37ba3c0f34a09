/*
 * Replaces a file by writing a temporary one, flushing it to disk and renaming it over the target.
 * The first error is the one returned.
 */
#include "packfile/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cellpack {
namespace {

std::string writeAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on with what is left.
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return std::strerror(errno);
        if (written == 0) return std::strerror(ENOSPC);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return {};
}

}  // namespace

std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes) {
    // Being in the target's own directory keeps the rename within one file system.
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return std::strerror(errno);
    std::string error = writeAll(fd, bytes);
    if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
    // Closes even after an error, but keeps the earlier reason.
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && ::rename(temporary.c_str(), path) != 0) error = std::strerror(errno);
    if (!error.empty()) ::unlink(temporary.c_str());
    return error;
}

}  // namespace cellpack
