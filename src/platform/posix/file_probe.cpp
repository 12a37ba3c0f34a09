// SPDX-License-Identifier: MIT
#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/posix/native_files.h"
#include "platform/posix/system_words.h"

namespace cellpack::platform {
namespace {

// Answers questions about files with plain POSIX calls: a stat result, taken from a path or an
// open descriptor, becomes a kind, a size or a device-and-inode identity. Reading goes either
// through the C stream, with its buffer and position, or by offset on the descriptor beneath it.
// Nothing is kept between calls, and a failure comes back as the system's words or as an empty,
// unknown or unchanged value.
FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{true, static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino), S_ISCHR(info.st_mode)};
}

}  // namespace

Result<OpenFile> openForReading(const char* path) {
    OpenFile file(std::fopen(path, "rb"));
    if (!file) return fail(posix::systemWords(errno));
    return file;
}

std::vector<std::uint8_t> startOfRegularFile(const char* path, std::size_t count) {
    struct stat info {};
    // Asked before opening, since opening a FIFO for reading would wait for a writer.
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    // One read may give less than asked. With `count` 16 and a 10-byte file, the first gives 10,
    // the next 0, and the result shrinks to 10. A failed read keeps the bytes already had.
    while (got < count) {
        const ssize_t read = ::read(fd, bytes.data() + got, count - got);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

Result<std::size_t> readFrom(std::FILE* file, std::span<std::uint8_t> bytes) {
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    // A short count alone may just be the end of the file; the stream's error flag tells the two
    // apart.
    if (got < bytes.size() && std::ferror(file)) return fail(posix::systemWords(errno));
    return got;
}

Result<std::size_t> readAt(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    const int fd = fileno(file);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::uint64_t at = offset + got;
        // Checked before the cast, as off_t is signed and cannot hold a larger offset.
        if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            return fail(std::strerror(EOVERFLOW));
        // pread takes its own offset, so the stream's buffer and position stay as they are. Asking
        // for 100 bytes at offset 40 of a 90-byte file gives 50.
        const ssize_t read =
            ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(at));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return fail(std::strerror(errno));
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

Status seekTo(std::FILE* file, std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return fail(posix::systemWords(EOVERFLOW));
    }
    if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return fail(posix::systemWords(errno));
    return {};
}

std::FILE* binaryStandardInput() {
    return stdin;
}

Result<FileProbe> probeOpenFile(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return fail(posix::systemWords(errno));
    FileProbe probe;
    if (S_ISDIR(info.st_mode)) {
        probe.kind = FileKind::Folder;
    } else if (S_ISREG(info.st_mode)) {
        probe.kind = FileKind::Regular;
        probe.size = static_cast<std::uint64_t>(info.st_size);
    } else {
        probe.kind = FileKind::Stream;
    }
    return probe;
}

std::string folderReason() {
    return posix::systemWords(EISDIR);
}

FileIdentity identifyPath(const char* path) {
    struct stat info {};
    // The default identity has `known` false, so two missing paths never count as the same file.
    if (::stat(path, &info) != 0) return {};
    return identityOf(info);
}

std::string writtenPath(const char* path) {
    native::Target target;
    // After a failure `target.path` may hold a link chain followed only part of the way, so the
    // caller's path is answered instead.
    if (native::inspectTarget(path, target) != 0) return path;
    return target.path;
}

FileIdentity identifyStandardStream(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    return identityOf(info);
}

bool sameNameInFolder(const std::string& a, const std::string& b) {
    return a == b;
}

}  // namespace cellpack::platform
