// SPDX-License-Identifier: MIT
#include "folder_snapshot.h"

#include <cstdint>
#include <vector>

#include "bmp_writer.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

// A name as UTF-8, whatever the system's narrow code page.
std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The entry itself, never what a symbolic link leads to: a link is
// described by its target's name, so replacing the link or the file behind
// it both show.
std::string describeEntry(const fs::path& path, const fs::file_status& status) {
    std::string description = std::to_string(static_cast<int>(status.type())) + ":" +
                              std::to_string(static_cast<unsigned>(status.permissions())) + ":";
    if (status.type() == fs::file_type::regular) {
        const std::vector<std::uint8_t> bytes = readBinaryFile(path);
        description.append(bytes.begin(), bytes.end());
    } else if (status.type() == fs::file_type::symlink) {
        description += utf8Of(fs::read_symlink(path));
    }
    return description;
}

void describeFolder(const fs::path& root, const fs::path& folder,
                    std::map<std::string, std::string>& entries) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::file_status status = entry.symlink_status();
        entries[utf8Of(entry.path().lexically_relative(root))] =
            describeEntry(entry.path(), status);
        if (status.type() == fs::file_type::directory) describeFolder(root, entry.path(), entries);
    }
}

}  // namespace

std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    describeFolder(root, root, entries);
    return entries;
}

}  // namespace cellpack::testing
