// SPDX-License-Identifier: MIT
// The cellpack command. Everything happens in runPackCommand.
#include "cli/run.h"
#include "cli/usage.h"

int main(int argc, char** argv) {
    return cellpack::runTool(argc, argv, cellpack::Tool::Cellpack, cellpack::runPackCommand);
}
