// SPDX-License-Identifier: MIT
#include "cli/usage.h"

#include <algorithm>
#include <new>

#include "decode/load_sheet.h"
#include "platform/console_output.h"
#include "platform/process_start.h"

namespace cellpack {

int finishPrintout(Console& out, Console& errors, Tool tool) {
    out.flush();
    if (!out.broken()) return kExitSuccess;
    printFailure(errors, tool, cannotWriteStandardOutput());
    return kExitFailure;
}

int printUsageError(Console& errors, Tool tool, std::string_view problem, std::string_view usage) {
    printFailure(errors, tool, problem);
    // The usage text's own lines one by one: a message line escapes the
    // control characters within it, newlines included.
    for (std::size_t start = 0; start <= usage.size();) {
        const std::size_t end = std::min(usage.find('\n', start), usage.size());
        errors.line(usage.substr(start, end - start));
        start = end + 1;
    }
    errors.line(tryHelp(tool));
    return kExitUsage;
}

int printHelp(Console& out, Console& errors, Tool tool, std::string_view help) {
    out.put(help).endLine();
    return finishPrintout(out, errors, tool);
}

int printVersion(Console& out, Console& errors, Tool tool) {
    out.put(toolName(tool)).put(" " CELLPACK_VERSION).endLine();
    out.put("image formats: ").put(imageFormatsBuiltIn()).endLine();
    if (tool == Tool::Cellpack && !fontFormatsBuiltIn().empty())
        out.put("font formats: ").put(fontFormatsBuiltIn()).endLine();
    return finishPrintout(out, errors, tool);
}

int runTool(int argc, char** argv, Tool tool, ToolCommand command) {
    platform::prepareProcess();
    // Off a terminal the report is written in blocks; every message first
    // delivers the report lines held before it, and whatever is held at
    // the end goes out before the tool exits, so the order of report and
    // messages is the same as if each line were written at once.
    Console report = Console::toDescriptor(platform::kStandardOutput);
    Console errors = Console::forMessages(platform::kStandardError);
    errors.deliverAfter(report);
    try {
        platform::Utf8Arguments arguments(argc, argv);
        const std::span<const char* const> args(arguments.argv() + 1,
                                                static_cast<std::size_t>(arguments.argc() - 1));
        const int status = command(args, report, errors);
        report.flush();
        return status;
    } catch (const std::bad_alloc&) {
        // Nothing may be allocated now: the name and the words go out as
        // they stand, after the report lines held so far (flushing them
        // writes what is there and allocates nothing).
        report.flush();
        platform::writeWithoutAllocating(platform::kStandardError, toolName(tool));
        platform::writeWithoutAllocating(platform::kStandardError, ": ");
        platform::writeWithoutAllocating(platform::kStandardError, kOutOfMemory);
        platform::writeWithoutAllocating(platform::kStandardError, "\n");
        return kExitFailure;
    }
}

}  // namespace cellpack
