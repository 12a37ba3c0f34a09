// Writing a finished file so that nobody ever finds it half written.
//
// A regular file (or a path where nothing stands yet) is replaced: the bytes
// go to a new temporary file beside it, are checked and flushed to the disk,
// and the temporary file is then renamed over the target, which swaps the
// whole content in one step. Until that rename the old file is untouched.
//
// Anything else that already exists at the path (a character device such as
// /dev/null, a FIFO) cannot be replaced without destroying it, so it is
// opened and written directly, with the same checks on every byte.
//
// Inside this file failures travel as errno values, and only the public
// function turns one into text: every allocation that can fail happens
// either before the temporary file exists or while TemporaryFile still owns
// it, so an out-of-memory exception removes it on the way out as well.
#include "platform/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/posix/write_all.h"

namespace cellpack::platform {
namespace {

using posix::writeAll;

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
int readLinkText(const std::string& path, std::string& text) {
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

// What the path names once every symbolic link in its last component has
// been followed, as opening the path would follow them. `exists` is false
// when nothing stands there (a new file, possibly behind a dangling link);
// `info` describes the file when it does exist.
struct ResolvedTarget {
    std::string path;
    bool exists = false;
    struct stat info {};
};

int resolveTarget(const char* path, ResolvedTarget& target) {
    target.path = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (::lstat(target.path.c_str(), &target.info) != 0) {
            if (errno != ENOENT) return errno;
            // Nothing there: a new file. When the folder itself is missing,
            // creating the temporary file reports it.
            target.exists = false;
            return 0;
        }
        if (!S_ISLNK(target.info.st_mode)) {
            target.exists = true;
            return 0;
        }
        std::string linkText;
        if (int error = readLinkText(target.path, linkText); error != 0) return error;
        if (linkText.empty()) return ENOENT;
        // A relative link is relative to the folder that holds the link.
        target.path = linkText.front() == '/' ? linkText : folderOf(target.path) + "/" + linkText;
    }
    return ELOOP;
}

int closeChecked(int fd) {
    // After an interrupted close the descriptor is gone on Linux; retrying
    // could close someone else's.
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

// A device or FIFO: written where it stands. O_NONBLOCK at open time makes
// a FIFO without a reader fail at once (ENXIO) instead of waiting for one
// forever; the writes themselves then block as usual.
int writeInPlace(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    if (error == 0) error = writeAll(fd, bytes.data(), bytes.size());
    const int closeError = closeChecked(fd);
    return error != 0 ? error : closeError;
}

// The temporary file beside the target. Until commit() it is removed when
// this object goes, on every path out: an early return or an exception.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {}
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !committed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int create() {
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0) return errno;
        created_ = true;
        return 0;
    }
    int close() {
        const int fd = std::exchange(fd_, -1);
        return closeChecked(fd);
    }
    void commit() { committed_ = true; }

    int fd() const { return fd_; }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool committed_ = false;
};

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// mkstemp creates the file for its owner alone. The new content gets the
// mode the old file had, or for a new file the one that creating it by
// opening the path would give. The owner and group carry over where the
// system allows it (changing them needs privileges); the mode is set after,
// because a change of owner clears the set-user-ID and set-group-ID bits.
int carryOverPermissions(int fd, const ResolvedTarget& target) {
    if (!target.exists) return ::fchmod(fd, 0666 & ~currentUmask()) == 0 ? 0 : errno;
    if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
        // Not allowed to give the file away: it stays ours, like a file the
        // user copies.
    }
    return ::fchmod(fd, target.info.st_mode & 07777) == 0 ? 0 : errno;
}

// Makes the rename itself durable. The new content is already in place
// when this runs, so a failure here is not a failure of the write.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A regular file, or nothing yet: new content in a temporary file beside
// it, written, checked and flushed, ready for the rename.
int prepareRegularFile(const ResolvedTarget& target, std::span<const std::uint8_t> bytes,
                       TemporaryFile& temporary) {
    if (int error = temporary.create(); error != 0) return error;
    if (int error = carryOverPermissions(temporary.fd(), target); error != 0) return error;
    if (int error = writeAll(temporary.fd(), bytes.data(), bytes.size()); error != 0) return error;
    if (::fsync(temporary.fd()) != 0) return errno;
    return temporary.close();
}

// The one step that swaps the whole content.
int commitRegularFile(const ResolvedTarget& target, TemporaryFile& temporary) {
    if (::rename(temporary.path(), target.path.c_str()) != 0) return errno;
    temporary.commit();
    syncFolder(folderOf(target.path));
    return 0;
}

std::string temporaryPattern(const ResolvedTarget& target) {
    return folderOf(target.path) + "/." + nameOf(target.path).substr(0, kMaxNameStem) +
           ".cellpack-XXXXXX";
}

// A name that ends in a slash asks for a folder, and a file cannot be
// written at a folder's name.
int refuseFolderName(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0 && errno != ENOENT) return errno;
    return EISDIR;
}

}  // namespace

// What prepareReplacement leaves for commitReplacement: the resolved target
// and either its finished temporary file or, for a device or FIFO that is
// written where it stands, the bytes still to write.
struct PreparedReplacement::State {
    ResolvedTarget target;
    bool inPlace = false;
    std::span<const std::uint8_t> bytes;
    std::optional<TemporaryFile> temporary;
};

namespace {

int prepareTarget(const char* path, std::span<const std::uint8_t> bytes,
                  PreparedReplacement::State& state) {
    const std::size_t length = std::strlen(path);
    if (length == 0) return ENOENT;
    if (path[length - 1] == '/') return refuseFolderName(path);

    ResolvedTarget& target = state.target;
    if (int error = resolveTarget(path, target); error != 0) return error;
    if (target.exists && S_ISDIR(target.info.st_mode)) return EISDIR;
    if (target.exists && !S_ISREG(target.info.st_mode)) {
        state.inPlace = true;
        state.bytes = bytes;
        return 0;
    }
    // Replacing needs only the folder's permission; refuse a file that the
    // user could not open for writing, so that the rename never bypasses
    // the file's own protection.
    if (target.exists && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    state.temporary.emplace(temporaryPattern(target));
    return prepareRegularFile(target, bytes, *state.temporary);
}

int commitTarget(PreparedReplacement::State& state) {
    if (state.inPlace) return writeInPlace(state.target.path, state.bytes);
    return commitRegularFile(state.target, *state.temporary);
}

std::string errorText(int error) {
    if (error == 0) return {};
    return std::strerror(error);
}

}  // namespace

PreparedReplacement::PreparedReplacement() = default;
PreparedReplacement::~PreparedReplacement() = default;

std::string prepareReplacement(const char* path, std::span<const std::uint8_t> bytes,
                               PreparedReplacement& prepared) {
    prepared.state_ = std::make_unique<PreparedReplacement::State>();
    const int error = prepareTarget(path, bytes, *prepared.state_);
    if (error != 0) prepared.state_.reset();
    return errorText(error);
}

std::string commitReplacement(PreparedReplacement& prepared) {
    if (!prepared.state_) return std::strerror(EINVAL);
    const int error = commitTarget(*prepared.state_);
    prepared.state_.reset();
    return errorText(error);
}

void abandonReplacement(PreparedReplacement& prepared) {
    prepared.state_.reset();
}

}  // namespace cellpack::platform
