// SPDX-License-Identifier: MIT
// The cellunpack command. Everything happens in runUnpackCommand.
#include "cli/unpack.h"
#include "cli/usage.h"

int main(int argc, char** argv) {
    return cellpack::runTool(argc, argv, cellpack::Tool::Cellunpack, cellpack::runUnpackCommand);
}
