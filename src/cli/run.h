// SPDX-License-Identifier: MIT
// One run of cellpack: load the sheet, find its grid, size, fill and write
// the packed cell file, printing the console report as it goes.
#pragma once

#include <span>

#include "cli/pack_options.h"
#include "cli/usage.h"
#include "report/console.h"

namespace cellpack {

// Runs the whole job for `options`; `report` receives the console report and `errors` the
// one-line messages of warnings and failures. Returns the exit status.
int runCellpack(const PackOptions& options, Console& report, Console& errors);

// The cellpack command for its arguments (argv[1] on): help, version, a
// usage error, or the run.
int runPackCommand(std::span<const char* const> args, Console& report, Console& errors);

}  // namespace cellpack
