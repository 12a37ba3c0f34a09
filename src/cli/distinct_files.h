// SPDX-License-Identifier: MIT
// Refusing a run that would write over what it reads, or write two of its
// outputs to one file, however the paths are spelled.
#pragma once

#include <span>
#include <string>

#include "base/result.h"
#include "base/stream_path.h"
#include "encode/outputs.h"
#include "report/run_messages.h"

namespace cellpack {

// The file a run reads: the tool's SHEET or PACKED (report/run_messages.h
// words it, and what writing over it would destroy).
struct RunInput {
    Tool tool;
    StreamPath path;
};

// Fails when two of `input` and `outputs` are one file: a path, or "-" for
// the standard stream, is compared as the file it leads to, and a path
// where nothing stands yet by its folder and name (so two spellings of one
// new file are one file too, on Windows also two that differ only in letter
// case). Each output is compared with the input and every output before it.
Status checkDistinctFiles(const RunInput& input, std::span<const OutputFile> outputs);

// The same for a run that reads no file (a blank sheet).
Status checkDistinctOutputs(std::span<const OutputFile> outputs);

}  // namespace cellpack
