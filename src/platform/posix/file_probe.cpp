#include "platform/file_probe.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace cellpack::platform {
namespace {

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{true, static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino), S_ISCHR(info.st_mode)};
}

}  // namespace

std::FILE* openForReading(const char* path, std::string& error) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) error = std::strerror(errno);
    return file;
}

std::FILE* binaryStandardInput() {
    return stdin;
}

std::string probeOpenFile(std::FILE* file, FileProbe& probe) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) {
        probe.kind = FileKind::Folder;
    } else if (S_ISREG(info.st_mode)) {
        probe.kind = FileKind::Regular;
        probe.size = static_cast<std::uint64_t>(info.st_size);
    } else {
        probe.kind = FileKind::Stream;
    }
    return {};
}

FileIdentity identifyPath(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return {};
    return identityOf(info);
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
