// SPDX-License-Identifier: MIT
// The page's way into the tools: one WebAssembly module holding both, whose
// main() the page's worker calls as `TOOL ARGS...` (TOOL is cellpack or
// cellunpack) with the files in the module's memory file system. Each run
// is the tool's own command, so the page gives its bytes and its lines.

#include <cstring>

#include "cli/run.h"
#include "cli/unpack.h"
#include "cli/usage.h"

int main(int argc, char** argv) {
    if (argc >= 2) {
        // The tool's name stands where argv[0] would, so runTool takes the
        // arguments after it as a command line.
        if (std::strcmp(argv[1], "cellpack") == 0)
            return cellpack::runTool(argc - 1, argv + 1, cellpack::Tool::Cellpack,
                                     cellpack::runPackCommand);
        if (std::strcmp(argv[1], "cellunpack") == 0)
            return cellpack::runTool(argc - 1, argv + 1, cellpack::Tool::Cellunpack,
                                     cellpack::runUnpackCommand);
    }
    return cellpack::kExitUsage;
}
