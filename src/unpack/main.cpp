// The cellunpack command: the command line, exit status and the top-level
// messages. Everything else happens in runCellunpack.
#include <new>
#include <span>
#include <string>

#include "image/load_sheet.h"
#include "platform/console_output.h"
#include "platform/process_start.h"
#include "run/run.h"
#include "unpack/unpack.h"
#include "unpack/unpack_options.h"

namespace {

// Help and version text is all that such a run produces, so a failure to
// deliver it is a failure of the run.
int finishInformation(cellpack::Console& out, cellpack::Console& errors) {
    if (!out.broken()) return cellpack::kExitSuccess;
    // Goes to the other console, on descriptor 2, because the one for descriptor 1 is the one that
    // failed.
    errors.line("cellunpack: cannot write to standard output");
    return cellpack::kExitFailure;
}

int runCommandLine(int argc, char** argv, cellpack::Console& report, cellpack::Console& errors) {
    // Skips the program name: an argc of 3 leaves a span of two arguments, starting at argv[1].
    const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
    const cellpack::ParsedUnpackCommand parsed = cellpack::parseUnpackCommand(args);
    switch (parsed.command) {
        case cellpack::UnpackCommand::Help:
            report.put(cellpack::kUnpackHelpText).endLine();
            return finishInformation(report, errors);
        case cellpack::UnpackCommand::Version:
            report.line("cellunpack " CELLPACK_VERSION);
            report.put("image formats: ").put(cellpack::imageFormatsBuiltIn()).endLine();
            return finishInformation(report, errors);
        case cellpack::UnpackCommand::Usage:
            errors.put("cellunpack: ").put(parsed.usageError).endLine();
            errors.line(cellpack::kUnpackUsage);
            errors.line("Try 'cellunpack --help' for more information.");
            return cellpack::kExitUsage;
        case cellpack::UnpackCommand::Unpack:
            break;
    }
    // Only the Unpack command gets here; the other cases have returned their own exit status.
    return cellpack::runCellunpack(parsed.options, report, errors);
}

}  // namespace

int main(int argc, char** argv) {
    cellpack::platform::prepareProcess();
    try {
        // Must outlive the run: the span built in runCommandLine points into the argument array it
        // hands out.
        cellpack::platform::Utf8Arguments arguments(argc, argv);
        cellpack::Console report = cellpack::Console::toDescriptor(1);
        cellpack::Console errors = cellpack::Console::toDescriptor(2);
        // Only std::bad_alloc is turned into an exit status here; an exception of another type
        // leaves main uncaught.
        return runCommandLine(arguments.argc(), arguments.argv(), report, errors);
    } catch (const std::bad_alloc&) {
        // Both consoles belong to the try block and are already destroyed when this handler runs,
        // so the message goes straight to descriptor 2, by a call that needs no memory when none
        // may be left.
        cellpack::platform::writeWithoutAllocating(2, "cellunpack: out of memory\n");
        return cellpack::kExitFailure;
    }
}
