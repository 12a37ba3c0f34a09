// The cellunpack command: argument count, exit status and the top-level
// messages. Everything else happens in runCellunpack.
#include <csignal>
#include <new>
#include <string_view>

#include "image/load_sheet.h"
#include "run/run.h"
#include "unpack/unpack.h"

int main(int argc, char** argv) {
    // A report reader that goes away must not stop the sheet being written.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (ulimit -f) the sheet's write then fails with
    // EFBIG, which the output code reports and cleans up after, instead of
    // the signal ending the process with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    cellpack::Console report = cellpack::Console::toDescriptor(1);
    cellpack::Console errors = cellpack::Console::toDescriptor(2);
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        report.line("cellunpack " CELLPACK_VERSION);
        report.put("image formats: ").put(cellpack::imageFormatsBuiltIn()).endLine();
        return report.broken() ? cellpack::kExitFailure : cellpack::kExitSuccess;
    }
    if (argc < 3 || argc > 4) {
        errors.line(cellpack::kUnpackUsage);
        return cellpack::kExitUsage;
    }
    try {
        return cellpack::runCellunpack(argv[1], argv[2], argc == 4 ? argv[3] : nullptr, report,
                                       errors);
    } catch (const std::bad_alloc&) {
        errors.line("cellunpack: out of memory");
        return cellpack::kExitFailure;
    }
}
