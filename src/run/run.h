// One run of cellpack: load the sheet, find its grid, size, fill and write
// the packed cell file, printing the console report as it goes.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"
#include "image/bitmap.h"
#include "layout/layout.h"
#include "run/pack_options.h"

namespace cellpack {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the sheet, its size, or the output file
inline constexpr int kExitUsage = 2;    // a wrong command line

// The encoding pass: for every cell in visiting order, its "Cell #" and box
// lines, its box bytes and its packed rows with their preview rows, into a
// buffer that the sizing pass made exactly large enough.
void encodeCells(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                 std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& report);

// Runs the whole job for `options`; `report` receives the console report and `errors` the
// one-line messages of warnings and failures. Returns the exit status.
int runCellpack(const PackOptions& options, Console& report, Console& errors);

}  // namespace cellpack
