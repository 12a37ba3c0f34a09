// SPDX-License-Identifier: MIT
#include "band_runs.h"

#include <filesystem>

#include "bmp_writer.h"
#include "cli/run.h"
#include "report/console.h"

namespace cellpack::testing {

PackRun runPack(const PackOptions& options) {
    // Without this, a run that fails before writing would report the bytes an earlier run left at
    // the same path; an absent file is no error here.
    std::filesystem::remove(options.outputPath);
    PackRun run;
    Console report = Console::toString(&run.report);
    Console errors = Console::toString(&run.errors);
    run.status = runCellpack(options, report, errors);
    if (std::filesystem::exists(options.outputPath)) run.out = readBinaryFile(options.outputPath);
    return run;
}

// Taking the options by value keeps the forced flag out of the caller's copy, which can serve both
// runs.
PackRun runPackWhole(PackOptions options) {
    options.wholeSheet = true;
    return runPack(options);
}

}  // namespace cellpack::testing
