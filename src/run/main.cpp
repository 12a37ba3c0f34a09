// The cellpack command: the command line, exit status and the top-level
// messages. Everything else happens in runCellpack.
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "image/load_sheet.h"
#include "platform/console_output.h"
#include "platform/process_start.h"
#include "run/pack_options.h"
#include "run/run.h"

namespace {

// Help and version text is all that such a run produces, so unlike the
// report a failure to deliver it is a failure of the run.
int finishInformation(cellpack::Console& out, cellpack::Console& errors) {
    if (!out.broken()) return cellpack::kExitSuccess;
    errors.line("cellpack: cannot write to standard output");
    return cellpack::kExitFailure;
}

void printUsage(cellpack::Console& errors, const std::string& problem) {
    errors.put("cellpack: ").put(problem).endLine();
    errors.line(cellpack::kPackUsage);
    errors.line("Try 'cellpack --help' for more information.");
}

int runCommandLine(int argc, char** argv, cellpack::Console& report, cellpack::Console& errors) {
    const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
    const cellpack::ParsedPackCommand parsed = cellpack::parsePackCommand(args);
    switch (parsed.command) {
        case cellpack::PackCommand::Help:
            report.put(cellpack::kPackHelpText).endLine();
            return finishInformation(report, errors);
        case cellpack::PackCommand::Version:
            report.line("cellpack " CELLPACK_VERSION);
            report.put("image formats: ").put(cellpack::imageFormatsBuiltIn()).endLine();
            return finishInformation(report, errors);
        case cellpack::PackCommand::Usage:
            printUsage(errors, parsed.usageError);
            return cellpack::kExitUsage;
        case cellpack::PackCommand::Pack:
            break;
    }
    return cellpack::runCellpack(parsed.options, report, errors);
}

}  // namespace

int main(int argc, char** argv) {
    cellpack::platform::prepareProcess();
    try {
        cellpack::platform::Utf8Arguments arguments(argc, argv);
        cellpack::Console report = cellpack::Console::toDescriptor(1);
        cellpack::Console errors = cellpack::Console::toDescriptor(2);
        return runCommandLine(arguments.argc(), arguments.argv(), report, errors);
    } catch (const std::bad_alloc&) {
        cellpack::platform::writeWithoutAllocating(2, "cellpack: out of memory\n");
        return cellpack::kExitFailure;
    }
}
