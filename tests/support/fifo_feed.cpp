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
BitmapResult loadThroughFifo(const ScratchDir&, const Bytes&, std::size_t, SheetLoader) {
    return BitmapResult{{}, "no FIFOs on this system", {}};
}
#else
BitmapResult loadThroughFifo(const ScratchDir& dir, const Bytes& file, std::size_t junk,
                             SheetLoader load) {
    std::signal(SIGPIPE, SIG_IGN);  // the writer may outlive the reading end
    const std::string fifo = dir.file("pipe.bmp");
    std::remove(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0644) != 0) return BitmapResult{{}, "cannot make a FIFO", {}};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        auto send = [fd](const std::uint8_t* data, std::size_t size) {
            while (size > 0) {
                const ssize_t sent = ::write(fd, data, size);
                if (sent <= 0) return false;
                data += sent;
                size -= static_cast<std::size_t>(sent);
            }
            return true;
        };
        const Bytes filler(65536, 0x5A);
        bool open = send(file.data(), file.size());
        for (std::size_t sent = 0; open && sent < junk; sent += filler.size())
            open = send(filler.data(), filler.size());
        ::close(fd);
    });
    BitmapResult result = load(fifo.c_str());
    writer.join();
    return result;
}
#endif

}  // namespace cellpack::testing
