// SPDX-License-Identifier: MIT
// The C source and its header as outputs of a run.
#pragma once

#include <cstdint>
#include <span>

#include "encode/c_source/c_source.h"
#include "encode/outputs.h"

namespace cellpack {

// Fills `source` with cSourceText and, when `header` is given, `header`
// with cHeaderText, for the finished packed file `bytes`.
void writeCSourceFiles(const CSourceFacts& facts, std::span<const std::uint8_t> bytes,
                       OutputFile& source, OutputFile* header);

}  // namespace cellpack
