#include "output/file_identity.h"

#include <sys/stat.h>

namespace cellpack {
namespace {

struct FileIdentity {
    bool known = false;  // false when neither the file nor its folder is there
    dev_t device = 0;
    ino_t inode = 0;
    std::string newName;  // set for a file not there yet: its name in the folder
};

FileIdentity identityOfStat(const struct stat& info) {
    return FileIdentity{true, info.st_dev, info.st_ino, {}};
}

FileIdentity identityOf(const std::string& path, int stream) {
    struct stat info {};
    if (path == "-") {
        return ::fstat(stream, &info) == 0 ? identityOfStat(info) : FileIdentity{};
    }
    if (::stat(path.c_str(), &info) == 0) return identityOfStat(info);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::stat(folder.c_str(), &info) != 0) return {};
    FileIdentity identity = identityOfStat(info);
    identity.newName = slash == std::string::npos ? path : path.substr(slash + 1);
    return identity;
}

}  // namespace

bool isSameFile(const std::string& a, int aStream, const std::string& b, int bStream) {
    const FileIdentity first = identityOf(a, aStream);
    const FileIdentity second = identityOf(b, bStream);
    return first.known && second.known && first.device == second.device &&
           first.inode == second.inode && first.newName == second.newName;
}

}  // namespace cellpack
