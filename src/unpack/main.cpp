// The cellunpack command: the command line, exit status and the top-level
// messages. Everything else happens in runCellunpack.
#include <csignal>
#include <new>
#include <span>
#include <string>

#include "run/run.h"
#include "unpack/unpack.h"
#include "unpack/unpack_options.h"

namespace {

// Help and version text is all that such a run produces, so a failure to
// deliver it is a failure of the run.
int finishInformation(cellpack::Console& out, cellpack::Console& errors) {
    if (!out.broken()) return cellpack::kExitSuccess;
    errors.line("cellunpack: cannot write to standard output");
    return cellpack::kExitFailure;
}

int runCommandLine(int argc, char** argv, cellpack::Console& report, cellpack::Console& errors) {
    const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
    const cellpack::ParsedUnpackCommand parsed = cellpack::parseUnpackCommand(args);
    switch (parsed.command) {
        case cellpack::UnpackCommand::Help:
            report.put(cellpack::kUnpackHelpText).endLine();
            return finishInformation(report, errors);
        case cellpack::UnpackCommand::Version:
            report.line("cellunpack " CELLPACK_VERSION);
            return finishInformation(report, errors);
        case cellpack::UnpackCommand::Usage:
            errors.put("cellunpack: ").put(parsed.usageError).endLine();
            errors.line(cellpack::kUnpackUsage);
            errors.line("Try 'cellunpack --help' for more information.");
            return cellpack::kExitUsage;
        case cellpack::UnpackCommand::Unpack:
            break;
    }
    return cellpack::runCellunpack(parsed.options, report, errors);
}

}  // namespace

int main(int argc, char** argv) {
    // A report reader that goes away must not stop the sheet being written.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (ulimit -f) the sheet's write then fails with
    // EFBIG, which the output code reports and cleans up after, instead of
    // the signal ending the process with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    cellpack::Console report = cellpack::Console::toDescriptor(1);
    cellpack::Console errors = cellpack::Console::toDescriptor(2);
    try {
        return runCommandLine(argc, argv, report, errors);
    } catch (const std::bad_alloc&) {
        errors.line("cellunpack: out of memory");
        return cellpack::kExitFailure;
    }
}
