// SPDX-License-Identifier: MIT
#include "fifo_feed.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <thread>

namespace cellpack::testing {

using Bytes = std::vector<std::uint8_t>;

#ifdef _WIN32
// Windows has no FIFOs in the file system; the tests that need one skip
// before they get here.
bool readThroughFifo(const ScratchDir&, const PipeFeed&,
                     const std::function<void(const std::string&)>&) {
    return false;
}
#else
namespace {

bool sendAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::write(fd, data, size);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

bool readThroughFifo(const ScratchDir& dir, const PipeFeed& feed,
                     const std::function<void(const std::string&)>& read) {
    std::signal(SIGPIPE, SIG_IGN);  // the writer may outlive the reading end
    const std::string fifo = dir.file("pipe.bmp");
    std::remove(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0644) != 0) return false;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        bool open = sendAll(fd, feed.head.data(), feed.head.size());
        for (std::size_t sent = 0; open && sent < feed.repeats; ++sent)
            open = sendAll(fd, feed.tail.data(), feed.tail.size());
        ::close(fd);
    });
    read(fifo);
    // A reader that never opened the FIFO would leave the writer waiting
    // to open it: a reading end opened and closed here lets it go.
    const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (unblock >= 0) ::close(unblock);
    writer.join();
    return true;
}
#endif

Result<DecodedSheet> loadThroughFifo(const ScratchDir& dir, const Bytes& file, std::size_t junk,
                                     SheetLoader load) {
    PipeFeed feed{file, Bytes(65536, 0x5A), 0};
    feed.repeats = (junk + feed.tail.size() - 1) / feed.tail.size();
#ifdef _WIN32
    (void)dir;
    (void)feed;
    (void)load;
    return fail("no FIFOs on this system");
#else
    Result<DecodedSheet> result = fail("cannot make a FIFO");
    readThroughFifo(dir, feed, [&](const std::string& fifo) { result = load(fifo.c_str()); });
    return result;
#endif
}

CommandResult runWithPipedInput(const ScratchDir& dir, const PipeFeed& feed,
                                const std::string& program, const std::vector<std::string>& args,
                                RunOptions options) {
    CommandResult result;
    readThroughFifo(dir, feed, [&](const std::string& fifo) {
        options.stdinPath = fifo;
        result = runProgramWith(program, args, options);
    });
    return result;
}

}  // namespace cellpack::testing
