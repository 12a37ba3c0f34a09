// Loading a sheet the way a pipe is read, for the decoders' tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmp/bmp_decoder.h"
#include "run_binary.h"

namespace cellpack::testing {

using SheetLoader = BitmapResult (*)(const char* path);

// Loads `file` with `load` through a FIFO whose writer sends `junk` more
// bytes after it and stops once the reader has gone.
BitmapResult loadThroughFifo(const ScratchDir& dir, const std::vector<std::uint8_t>& file,
                             std::size_t junk = 0, SheetLoader load = loadBmpFile);

}  // namespace cellpack::testing
