// The cellpack command: the command line, exit status and the top-level
// messages. Everything else happens in runCellpack.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "run/pack_options.h"
#include "run/run.h"

namespace {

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
