// Replacing a file's content in one step, so that a reader never finds a
// half-written file and a failed run leaves the old file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/safe_replace.h"

namespace cellpack {

// Writes `bytes` as the whole new content of the file at `path`. Returns an
// empty string on success, else the operating system's reason (the caller
// names the path). On failure nothing at `path` has changed.
std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes);

// The same in two steps, for outputs that must all be ready before any of
// them is put in place: prepareFileContent writes the new content beside
// the target and changes nothing at `path`; commitFileContent puts it in
// place in one step; a PreparedFile abandoned or destroyed before its
// commit leaves no trace. `bytes` must stay alive until the commit.
using PreparedFile = platform::PreparedReplacement;

std::string prepareFileContent(const char* path, std::span<const std::uint8_t> bytes,
                               PreparedFile& prepared);
std::string commitFileContent(PreparedFile& prepared);
void abandonFileContent(PreparedFile& prepared);

}  // namespace cellpack
