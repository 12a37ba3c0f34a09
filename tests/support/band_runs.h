// SPDX-License-Identifier: MIT
// Runs of cellpack in the test process that show the band pass against the
// whole-sheet path: the same sheet packed both ways, everything the runs
// give compared byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/pack_options.h"

namespace cellpack::testing {

// Everything one run gives: its exit status, the report, the warning and
// failure lines, and OUT as it stands afterwards (empty when absent).
struct PackRun {
    int status = -1;
    std::string report;
    std::string errors;
    std::vector<std::uint8_t> out;

    friend bool operator==(const PackRun&, const PackRun&) = default;
};

// Runs cellpack with `options`, OUT removed first.
PackRun runPack(const PackOptions& options);

// The same run forced onto the whole-sheet path.
PackRun runPackWhole(PackOptions options);

}  // namespace cellpack::testing
