// The output step of a run: the finished packed file as the binary file
// itself, or as C source with its optional header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "output/c_source_files.h"
#include "run/pack_options.h"

namespace cellpack {

// Why the outputs that `options` asks for cannot be written, before the run
// starts: a --header that is the sheet or OUT itself. Empty when they can.
std::string checkOutputPaths(const PackOptions& options);

// Writes `buffer`, the finished packed cell file, in the format `options`
// asks for. On failure the result names the file and the reason.
FileWriteResult writeOutput(const PackOptions& options, std::span<const std::uint8_t> buffer);

}  // namespace cellpack
