// SPDX-License-Identifier: MIT
// Reading the --names and --metrics files of a run.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "encode/c_source/cell_names.h"
#include "encode/c_source/metrics_file.h"

namespace cellpack {

// The cell names of the file at `path` (UTF-8), checked line by line.
// Fails saying why the file cannot be read, or naming the line at fault.
Result<std::vector<CellName>> readNamesFile(const std::string& path);

// The metrics of the file at `path`, checked line by line. Fails saying
// why the file cannot be read, or naming the line at fault.
Result<MetricsFile> readMetricsFile(const std::string& path);

}  // namespace cellpack
