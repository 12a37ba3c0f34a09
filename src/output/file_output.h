// Replacing a file's content in one step, so that a reader never finds a
// half-written file and a failed run leaves the old file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cellpack {

// Writes `bytes` as the whole new content of the file at `path`. Returns an
// empty string on success, else the operating system's reason (the caller
// names the path). On failure nothing at `path` has changed.
std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes);

// Writes `bytes` to standard output, every one of them, for an output path
// of "-". Returns an empty string on success, else the reason: unlike the
// report, this data is the product, so a short or failed write is a failure.
std::string writeToStandardOutput(std::span<const std::uint8_t> bytes);

}  // namespace cellpack
