// Telling whether two paths (or a path and standard input or output) are
// one and the same file, whatever the spelling: through symbolic links, hard
// links, "./" and "../". A run that read a file and then replaced it would
// destroy its own input.
#pragma once

#include <cstdint>

namespace cellpack {

struct FileIdentity {
    bool known = false;  // false when nothing stands at the path, or it cannot be looked at
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // A terminal or /dev/null: reading and writing it in one run destroys
    // nothing, so it is never refused as the same file.
    bool characterDevice = false;
};

// The file at `path`, following every symbolic link.
FileIdentity identifyFile(const char* path);

// The file an open descriptor refers to (0 for standard input, 1 for
// standard output).
FileIdentity identifyDescriptor(int fd);

// True when both name one file that writing to would destroy.
bool isSameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace cellpack
