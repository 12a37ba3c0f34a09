// SPDX-License-Identifier: MIT
// When the console hands its lines over: each at once on a terminal, in
// blocks on a pipe (and a file), the rest when flushed.
#include "report/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace cellpack {
namespace {

// Everything that reaches `fd` within `waitMs` milliseconds of asking (a
// terminal passes its data on a moment after the write).
std::string available(int fd, int waitMs) {
    std::string text;
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, text.empty() ? waitMs : 0) == 1 && (ready.revents & POLLIN) != 0) {
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// A pseudo-terminal in raw mode (no CR added to a newline): the writer's
// side, where isatty holds, and the reader's.
struct Terminal {
    Terminal() {
        reader = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0) std::abort();
        writer = ::open(::ptsname(reader), O_RDWR | O_NOCTTY);
        termios mode{};
        if (writer < 0 || ::tcgetattr(writer, &mode) != 0) std::abort();
        ::cfmakeraw(&mode);
        ::tcsetattr(writer, TCSANOW, &mode);
    }
    ~Terminal() {
        ::close(writer);
        ::close(reader);
    }
    int reader = -1;
    int writer = -1;
};

struct Pipe {
    Pipe() {
        int ends[2];
        if (::pipe(ends) != 0) std::abort();
        reader = ends[0];
        writer = ends[1];
    }
    ~Pipe() {
        ::close(writer);
        ::close(reader);
    }
    int reader = -1;
    int writer = -1;
};

TEST(ConsoleDelivery, TerminalGetsEachLineAtOncePipeWhenFlushed) {
    Terminal terminal;
    Console onTerminal = Console::toDescriptor(terminal.writer);
    onTerminal.put("Cell #").put(std::int32_t{0}).put(":");
    EXPECT_EQ(available(terminal.reader, 0), "");  // an unfinished line stays
    onTerminal.endLine();
    EXPECT_EQ(available(terminal.reader, 5000), "Cell #0:\n");

    Pipe pipe;
    Console onPipe = Console::toDescriptor(pipe.writer);
    onPipe.line("Cell #0:");
    onPipe.put("minx=");
    EXPECT_EQ(available(pipe.reader, 0), "");
    onPipe.flush();  // the finished line goes, the unfinished one stays
    EXPECT_EQ(available(pipe.reader, 0), "Cell #0:\n");
    onPipe.put(std::int32_t{1}).endLine();
    onPipe.flush();
    EXPECT_EQ(available(pipe.reader, 0), "minx=1\n");
    EXPECT_FALSE(onPipe.broken());
}

// A long report goes out a block at a time while it is being made, each
// block whole lines.
TEST(ConsoleDelivery, PipeGetsABlockOnceEnoughLinesAreHeld) {
    Pipe pipe;
#ifdef F_SETPIPE_SZ
    ::fcntl(pipe.writer, F_SETPIPE_SZ, 1 << 20);  // room for more than a block
#endif
    Console onPipe = Console::toDescriptor(pipe.writer);
    const std::string row(63, '3');  // 64 bytes with its newline
    const std::size_t linesPerBlock = Console::kBlockBytes / (row.size() + 1);
    for (std::size_t k = 0; k + 1 < linesPerBlock; ++k) onPipe.line(row);
    EXPECT_EQ(available(pipe.reader, 0), "");
    onPipe.line(row);
    onPipe.line(row);
    EXPECT_EQ(available(pipe.reader, 0).size(), Console::kBlockBytes);
    onPipe.flush();
    EXPECT_EQ(available(pipe.reader, 0), row + "\n");
}

}  // namespace
}  // namespace cellpack
