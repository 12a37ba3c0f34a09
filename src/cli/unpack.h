// SPDX-License-Identifier: MIT
// cellunpack: a packed cell file read back into the cell blocks of
// cellpack's report and into a cell sheet that cellpack packs into the same
// file again.
#pragma once

#include "cli/unpack_options.h"
#include "report/console.h"

namespace cellpack {

// True when `path` ends in ".png", in any case: cellunpack then writes PNG.
bool namesPng(const char* path);

// The whole command: reads and validates `packedPath`, prints the cell
// blocks to `report`, writes the sheet to `sheetPath`; `columnsText` is the
// optional third argument (nullptr when absent). Warnings and failures go
// to `errors` as one line each. Returns the exit status.
int runCellunpack(const char* packedPath, const char* sheetPath, const char* columnsText,
                  Console& report, Console& errors);

// The whole command for parsed options: unpacking, or with `blank` the
// empty sheet, drawn and written the same way. The cell listing goes to
// `report`, or to `errors` when the sheet goes to standard output.
int runCellunpack(const UnpackOptions& options, Console& report, Console& errors);

// The cellunpack command for its arguments (argv[1] on): help, version, a
// usage error, or the run.
int runUnpackCommand(std::span<const char* const> args, Console& report, Console& errors);

}  // namespace cellpack
