#include "folder_snapshot.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "bmp_writer.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

void describeFolder(const fs::path& root, const fs::path& folder,
                    std::map<std::string, std::string>& entries) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string description = std::to_string(info.st_mode) + ":";
        if (S_ISREG(info.st_mode)) {
            const std::vector<std::uint8_t> bytes = readBinaryFile(entry.path().string());
            description.append(bytes.begin(), bytes.end());
        } else if (S_ISLNK(info.st_mode)) {
            description += fs::read_symlink(entry.path()).string();
        }
        entries[entry.path().lexically_relative(root).string()] = description;
        if (S_ISDIR(info.st_mode)) describeFolder(root, entry.path(), entries);
    }
}

}  // namespace

std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    describeFolder(root, root, entries);
    return entries;
}

}  // namespace cellpack::testing
