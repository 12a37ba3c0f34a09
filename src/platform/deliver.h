// SPDX-License-Identifier: MIT
// Delivering all of a run's finished outputs at once, or none of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace cellpack::platform {

struct OutputDelivery {
    std::string path;  // UTF-8; "-" means standard output
    std::span<const std::uint8_t> bytes;
    // How a failure names the output: "'cells.h'", or "the C source to
    // standard output".
    std::string shownName;
};

// Every output is made ready first, in order: a regular file (or a path
// where nothing stands yet) gets its temporary file beside it, written,
// checked and flushed; a device or FIFO is opened (a FIFO without a reader
// fails at once). Then standard output and the devices and FIFOs are
// written, in order, and only when all of that has succeeded are the
// temporary files renamed into place, in order. On any failure before the
// renames nothing at any path has changed and no temporary file is left
// (a stream already written cannot be taken back). A rename that fails
// after others succeeded leaves those in place and removes the rest.
//
// A failure answers "cannot write " + shownName + ": " + the system's reason.
Status deliverOutputs(std::span<const OutputDelivery> outputs);

}  // namespace cellpack::platform
