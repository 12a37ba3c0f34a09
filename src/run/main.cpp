// The cellpack command: argument handling, exit status and the top-level
// messages. Everything else happens in runCellpack.
#include <new>
#include <string_view>

#include "platform/console_output.h"
#include "platform/process_start.h"
#include "run/run.h"

namespace {

const char* const kHelpText =
    "usage: cellpack SHEET OUT\n"
    "       cellpack --help | -h | --version\n"
    "\n"
    "Reads the BMP cell sheet SHEET and writes its packed cell file to OUT.\n"
    "The report of the grid and of every cell goes to standard output;\n"
    "warnings and failures go to standard error. OUT is replaced in one\n"
    "step once the whole file is ready; after a failure it is as it was.\n"
    "With two or more arguments every argument is a path, taken as it stands.\n"
    "\n"
    "Exit status:\n"
    "  0  the packed cell file was written\n"
    "  1  the sheet could not be read or packed, the output file could not\n"
    "     be written, or memory ran out\n"
    "  2  wrong command line";  // the last newline comes from endLine

// Help and version text is all that such a run produces, so unlike the
// report a failure to deliver it is a failure of the run.
int finishInformation(cellpack::Console& out, cellpack::Console& errors) {
    if (!out.broken()) return cellpack::kExitSuccess;
    errors.line("cellpack: cannot write to standard output");
    return cellpack::kExitFailure;
}

int runCommandLine(int argc, char** argv, cellpack::Console& report, cellpack::Console& errors) {
    if (argc == 2) {
        const std::string_view only = argv[1];
        if (only == "--help" || only == "-h") {
            report.put(kHelpText).endLine();
            return finishInformation(report, errors);
        }
        if (only == "--version") {
            report.line("cellpack " CELLPACK_VERSION);
            return finishInformation(report, errors);
        }
    }
    if (argc < 3) {
        errors.line("usage: cellpack SHEET OUT");
        errors.line("Try 'cellpack --help' for more information.");
        return cellpack::kExitUsage;
    }
    return cellpack::runCellpack(argv[1], argv[2], report, errors);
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
