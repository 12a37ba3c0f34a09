// One run of cellpack: load the sheet, find its grid, size, fill and write
// the packed cell file, printing the console report as it goes.
#pragma once

#include "console/console.h"
#include "run/pack_options.h"

namespace cellpack {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the sheet, its size, or the output file
inline constexpr int kExitUsage = 2;    // a wrong command line

// Runs the whole job for `options`; `report` receives the console report and `errors` the
// one-line messages of warnings and failures. Returns the exit status.
int runCellpack(const PackOptions& options, Console& report, Console& errors);

}  // namespace cellpack
