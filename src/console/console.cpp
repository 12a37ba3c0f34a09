/*
 * Sends text out a line at a time: put gathers it in pending_, and endLine adds the newline,
 * passes the line to the string or the descriptor and empties the buffer. After a failed write
 * broken_ stays set and further lines for the descriptor are dropped.
 */
#include "console/console.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace cellpack {

Console Console::toDescriptor(int fd) { return Console(fd, nullptr); }

Console Console::toString(std::string* sink) { return Console(-1, sink); }

Console Console::discard() {
    Console console(-1, nullptr);
    console.broken_ = true;
    return console;
}

Console& Console::put(std::int32_t number) {
    // Room enough: the longest value, -2147483648, takes 11 characters.
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    pending_.append(digits, result.ptr);
    return *this;
}

void Console::endLine() {
    pending_.push_back('\n');
    if (sink_ != nullptr) {
        sink_->append(pending_);
    } else if (!broken_) {
        const char* data = pending_.data();
        std::size_t left = pending_.size();
        while (left > 0) {
            ssize_t written = ::write(fd_, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                broken_ = true;
                break;
            }
            // A write may take only part of the line; the loop goes on with the rest.
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    pending_.clear();
}

}  // namespace cellpack
