// The cellunpack command: argument count, exit status and the top-level
// messages. Everything else happens in runCellunpack.
#include <new>
#include <string_view>

#include "image/load_sheet.h"
#include "platform/process_start.h"
#include "run/run.h"
#include "unpack/unpack.h"

int main(int argc, char** systemArgv) {
    cellpack::platform::prepareProcess();
    cellpack::platform::Utf8Arguments arguments(argc, systemArgv);
    char** argv = arguments.argv();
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
