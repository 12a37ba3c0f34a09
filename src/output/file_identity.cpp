/*
 * Identifies a file by the device and inode numbers that stat or fstat reports, and compares two
 * such identities.
 */
#include "output/file_identity.h"

#include <sys/stat.h>

namespace cellpack {
namespace {

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.known = true;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.characterDevice = S_ISCHR(info.st_mode);
    return identity;
}

}  // namespace

FileIdentity identifyFile(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return {};
    return identityOf(info);
}

FileIdentity identifyDescriptor(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    return identityOf(info);
}

bool isSameFile(const FileIdentity& a, const FileIdentity& b) {
    // Without the `known` tests two failed lookups would match, both being device 0, inode 0.
    // Testing one side for a character device is enough, since equal numbers mean the same file.
    return a.known && b.known && !a.characterDevice && a.device == b.device && a.inode == b.inode;
}

}  // namespace cellpack
