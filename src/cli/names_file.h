// SPDX-License-Identifier: MIT
// Reading the --names file of a run.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "encode/c_source/cell_names.h"

namespace cellpack {

// The cell names of the file at `path` (UTF-8), checked line by line.
// Fails saying why the file cannot be read, or naming the line at fault.
Result<std::vector<CellName>> readNamesFile(const std::string& path);

}  // namespace cellpack
