// SPDX-License-Identifier: MIT
// What a folder holds, for tests that show a run created, removed or changed
// nothing (or exactly what it should).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace cellpack::testing {

// Everything under `root`: each entry's kind, mode and (for regular files
// and links) content, keyed by its path relative to `root` in UTF-8. Two equal
// snapshots mean nothing was created, removed, replaced or changed,
// temporary files included.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

}  // namespace cellpack::testing
