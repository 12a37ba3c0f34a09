// SPDX-License-Identifier: MIT
// What both tools print for a wrong command line, --help and --version, and
// the start-up they share: one place, so the two cannot drift apart.
#pragma once

#include <span>
#include <string_view>

#include "report/console.h"
#include "report/run_messages.h"

namespace cellpack {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the input, its size, or an output file
inline constexpr int kExitUsage = 2;    // a wrong command line

// "TOOL: PROBLEM", the usage lines and where to find help; answers
// kExitUsage.
int printUsageError(Console& errors, Tool tool, std::string_view problem, std::string_view usage);

// The exit status of a run whose printed text on `out` is all it produces:
// a failure to deliver it is then a failure of the run, said on `errors`.
int finishPrintout(Console& out, Console& errors, Tool tool);

// --help's text: all that such a run produces, so unlike the report a
// failure to deliver it is a failure of the run.
int printHelp(Console& out, Console& errors, Tool tool, std::string_view help);

// --version: the tool's version, then the image formats this build has.
int printVersion(Console& out, Console& errors, Tool tool);

// One tool's work, after start-up: its arguments from argv[1] on.
using ToolCommand = int (*)(std::span<const char* const> args, Console& report, Console& errors);

// main() of both tools: the process set up for failures to come back as
// errors, the command line as UTF-8, standard output and standard error
// as consoles, and memory running out reported in one line.
int runTool(int argc, char** argv, Tool tool, ToolCommand command);

}  // namespace cellpack
