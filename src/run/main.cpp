// The cellpack command: argument handling, exit status and the top-level
// messages. Everything else happens in runCellpack.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <string_view>

#include "image/load_sheet.h"
#include "run/run.h"

namespace {

const char* const kHelpText =
    "usage: cellpack SHEET OUT\n"
    "       cellpack --help | -h | --version\n"
    "\n"
    "Reads the BMP or PNG cell sheet SHEET and writes its packed cell file to OUT.\n"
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

// A descriptor among 0, 1 and 2 that the caller left closed would be handed
// out by the next open, and report lines could then land in a file the run
// opened. Parking it on /dev/null keeps every write where it belongs.
void fillClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// For the one message that must get out when memory has run out: no
// allocation on the way.
void writeWithoutAllocating(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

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
            report.put("image formats: ").put(cellpack::imageFormatsBuiltIn()).endLine();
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
    // A report reader that goes away (`cellpack a.bmp a.bin | head -1`) must
    // not end the run: the packed file is still written.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which
    // the output code handles, instead of the signal ending the process with
    // a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    fillClosedStandardDescriptors();
    try {
        cellpack::Console report = cellpack::Console::toDescriptor(1);
        cellpack::Console errors = cellpack::Console::toDescriptor(2);
        return runCommandLine(argc, argv, report, errors);
    } catch (const std::bad_alloc&) {
        writeWithoutAllocating(2, "cellpack: out of memory\n");
        return cellpack::kExitFailure;
    }
}
