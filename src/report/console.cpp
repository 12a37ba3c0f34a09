// SPDX-License-Identifier: MIT
#include "report/console.h"

#include <algorithm>
#include <charconv>

#include "base/hex.h"
#include "platform/console_output.h"

namespace cellpack {

// Collects the pieces of a line in pending_ and delivers them when endLine is called. The
// factories differ only in the fields they set, and endLine alone reads these to choose between
// string, descriptor and nothing. The put calls therefore work alike for every destination.
Console Console::toDescriptor(int fd) {
    return Console(fd, nullptr);
}

Console Console::forMessages(int fd) {
    Console console(fd, nullptr);
    console.escapeControls_ = true;
    return console;
}

Console Console::toString(std::string* sink) {
    return Console(-1, sink);
}

Console Console::discard() {
    Console console(-1, nullptr);
    // Starting out broken makes endLine skip the write, so descriptor -1 is never used.
    console.broken_ = true;
    return console;
}

Console& Console::put(std::int32_t number) {
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    pending_.append(digits, result.ptr);
    return *this;
}

namespace {

bool isControl(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for controls.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

void escapeControls(std::string& line) {
    if (std::none_of(line.begin(), line.end(), isControl)) return;
    std::string escaped;
    for (const char c : line) {
        if (!isControl(c)) {
            escaped.push_back(c);
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            const auto byte = static_cast<unsigned char>(c);
            escaped += "\\x";
            escaped.push_back(kHexDigits[byte >> 4]);
            escaped.push_back(kHexDigits[byte & 0xF]);
        }
    }
    line = std::move(escaped);
}

}  // namespace

void Console::endLine() {
    // Must precede the newline, which would otherwise be escaped too.
    if (escapeControls_) escapeControls(pending_);
    pending_.push_back('\n');
    if (sink_ != nullptr) {
        sink_->append(pending_);
    } else if (!broken_) {
        broken_ = !platform::writeText(fd_, pending_);
    }
    // Cleared even when nothing was delivered, so undelivered lines do not pile up.
    pending_.clear();
}

}  // namespace cellpack
