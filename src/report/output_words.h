// SPDX-License-Identifier: MIT
// How messages name a run's outputs: by the operand or option that names
// each, and by what it holds.
#pragma once

#include <string>
#include <string_view>

#include "encode/outputs.h"

namespace cellpack {

// As the command line names it: "OUT", "--header", "--annotate", "SHEET".
std::string_view roleName(OutputRole role);

// What it holds, as a message says it: "packed file", "C source",
// "C header", "picture", "sheet".
std::string_view contentName(OutputContent content);

// How a failure to write it names it: "'cells.h'", or for standard output
// "the C source to standard output".
std::string shownInFailure(const OutputFile& output);

}  // namespace cellpack
