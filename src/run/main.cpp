// The cellpack command: argument handling, exit status and the top-level
// messages. Everything else happens in runCellpack.
#include <csignal>
#include <new>

#include "run/run.h"

int main(int argc, char** argv) {
    // A report reader that goes away (`cellpack a.bmp a.bin | head -1`) must
    // not end the run: the packed file is still written.
    std::signal(SIGPIPE, SIG_IGN);
    cellpack::Console report = cellpack::Console::toDescriptor(1);
    cellpack::Console errors = cellpack::Console::toDescriptor(2);
    if (argc < 3) {
        errors.line("usage: cellpack SHEET.bmp OUT");
        return cellpack::kExitUsage;
    }
    try {
        return cellpack::runCellpack(argv[1], argv[2], report, errors);
    } catch (const std::bad_alloc&) {
        errors.line("cellpack: out of memory");
        return cellpack::kExitFailure;
    }
}
