// SPDX-License-Identifier: MIT
#include "report/console.h"

#include <charconv>

#include "platform/console_output.h"

namespace cellpack {

Console Console::toDescriptor(int fd) {
    return Console(fd, nullptr);
}

Console Console::toString(std::string* sink) {
    return Console(-1, sink);
}

Console Console::discard() {
    Console console(-1, nullptr);
    console.broken_ = true;
    return console;
}

Console& Console::put(std::int32_t number) {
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
        broken_ = !platform::writeText(fd_, pending_);
    }
    pending_.clear();
}

}  // namespace cellpack
