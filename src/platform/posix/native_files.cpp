// SPDX-License-Identifier: MIT
// The POSIX side of safe replacement.
//
// A regular file (or a path where nothing stands yet) is replaced: the bytes
// go to a new temporary file beside it, are checked and flushed to the disk,
// and the temporary file is then renamed over the target, which swaps the
// whole content in one step. Anything else that already exists at the path
// (a character device such as /dev/null, a FIFO) cannot be replaced without
// destroying it, so it is opened and written directly.
#include "platform/posix/native_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/posix/interrupt_cleanup.h"
#include "platform/posix/system_words.h"
#include "platform/posix/write_all.h"

namespace cellpack::platform::native {
namespace {

using posix::InterruptsHeld;

// Linux gives up on a path after 40 links; so do we.
constexpr int kMaxLinkHops = 40;
// Keeps the temporary file's name within NAME_MAX however long the target's is.
constexpr std::size_t kMaxNameStem = 200;

// The folder part of a path as rename and mkstemp need it: "." for a bare
// name, "/" for a name directly under the root.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text of a symbolic link, whatever its length.
Error readLinkText(const std::string& path, std::string& text) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            text = std::move(buffer);
            return 0;
        }
        if (buffer.size() >= 65536) return ENAMETOOLONG;
        buffer.resize(buffer.size() * 2);
    }
}

TargetKind kindOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return TargetKind::Folder;
    if (S_ISREG(info.st_mode)) return TargetKind::RegularFile;
    return TargetKind::Device;
}

Error resolveLinks(Target& target) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (::lstat(target.path.c_str(), &target.info) != 0) {
            if (errno != ENOENT) return errno;
            // Nothing there: a new file. When the folder itself is missing,
            // creating the temporary file reports it.
            target.kind = TargetKind::NewFile;
            return 0;
        }
        if (!S_ISLNK(target.info.st_mode)) {
            target.kind = kindOf(target.info);
            return 0;
        }
        std::string linkText;
        if (Error error = readLinkText(target.path, linkText); error != 0) return error;
        if (linkText.empty()) return ENOENT;
        // A relative link is relative to the folder that holds the link.
        target.path = linkText.front() == '/' ? linkText : folderOf(target.path) + "/" + linkText;
    }
    return ELOOP;
}

// A name that ends in a slash asks for a folder, and a file cannot be
// written at a folder's name.
Error refuseFolderName(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0 && errno != ENOENT) return errno;
    return EISDIR;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Makes the rename itself durable. The new content is already in place
// when this runs, so a failure here is not a failure of the write.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Error inspectTarget(const char* path, Target& target) {
    const std::size_t length = std::strlen(path);
    if (length == 0) return ENOENT;
    if (path[length - 1] == '/') return refuseFolderName(path);
    target.path = path;
    // A device, FIFO or socket is written where it stands, by the name
    // given: the links to it may not be names at all (/dev/stdout leads to
    // /proc/self/fd/1, whose text is "pipe:[N]" when it is a pipe).
    if (::stat(path, &target.info) == 0 && !S_ISREG(target.info.st_mode) &&
        !S_ISDIR(target.info.st_mode)) {
        target.kind = TargetKind::Device;
        return 0;
    }
    return resolveLinks(target);
}

Error checkWritable(const Target& target) {
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

// O_NONBLOCK at open time makes a FIFO without a reader fail at once; the
// writes themselves then block as usual.
Error openInPlace(const Target& target, Handle& handle) {
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const Error error = errno;
        ::close(fd);
        return error;
    }
    handle = fd;
    return 0;
}

Error createTemporary(const Target& target, Temporary& temporary) {
    temporary.path = folderOf(target.path) + "/." + nameOf(target.path).substr(0, kMaxNameStem) +
                     ".cellpack-XXXXXX";
    const InterruptsHeld held;
    const int fd = ::mkostemp(temporary.path.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    temporary.handle = fd;
    temporary.slot = posix::temporaryFiles().add(temporary.path.c_str());
    return 0;
}

// mkstemp creates the file for its owner alone. The owner and group carry
// over where the system allows it (changing them needs privileges); the
// mode is set after, because a change of owner clears the set-user-ID and
// set-group-ID bits. A new file gets what the umask leaves of 0666, but
// never less than its owner's reading and writing: a umask that masks
// those (0777 is where some runtimes start) would leave a file its owner
// had just written and could not open again.
Error matchPermissions(const Temporary& temporary, const Target& target) {
    if (target.kind == TargetKind::NewFile) {
        const mode_t mode = (0666 & ~currentUmask()) | S_IRUSR | S_IWUSR;
        return ::fchmod(temporary.handle, mode) == 0 ? 0 : errno;
    }
    if (::fchown(temporary.handle, target.info.st_uid, target.info.st_gid) != 0) {
        // Not allowed to give the file away: it stays ours, like a file the
        // user copies.
    }
    return ::fchmod(temporary.handle, target.info.st_mode & 07777) == 0 ? 0 : errno;
}

Error writeAll(Handle handle, std::span<const std::uint8_t> bytes) {
    return posix::writeAll(handle, bytes.data(), bytes.size());
}

Error flushToDisk(Handle handle) {
    return ::fsync(handle) == 0 ? 0 : errno;
}

Error closeHandle(Handle handle) {
    // After an interrupted close the descriptor is gone on Linux; retrying
    // could close someone else's.
    if (::close(handle) != 0 && errno != EINTR) return errno;
    return 0;
}

Error moveIntoPlace(Temporary& temporary, const Target& target) {
    {
        const InterruptsHeld held;
        if (::rename(temporary.path.c_str(), target.path.c_str()) != 0) return errno;
        posix::temporaryFiles().remove(std::exchange(temporary.slot, -1));
    }
    syncFolder(folderOf(target.path));
    return 0;
}

void removeTemporary(Temporary& temporary) {
    const InterruptsHeld held;
    ::unlink(temporary.path.c_str());
    posix::temporaryFiles().remove(std::exchange(temporary.slot, -1));
}

std::string describe(Error error) {
    return posix::systemWords(error);
}

}  // namespace cellpack::platform::native
