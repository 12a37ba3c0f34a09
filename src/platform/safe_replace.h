// Replacing a file's content in one step, so that a reader never finds a
// half-written file and a failed run leaves the old file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cellpack::platform {

// Writes `bytes` as the whole new content of the file at the UTF-8 `path`:
// a regular file (or nothing yet) is replaced through a temporary file in
// the same folder, a device is written where it stands. Returns an empty
// string on success, else the system's reason (the caller names the path).
// On failure nothing at `path` has changed and no temporary file is left.
std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes);

}  // namespace cellpack::platform
