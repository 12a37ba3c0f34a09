// SPDX-License-Identifier: MIT
#include "report/console.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/hex.h"
#include "platform/console_output.h"

namespace cellpack {

Console Console::toDescriptor(int fd) {
    Console console(fd, nullptr);
    console.inBlocks_ = !platform::isTerminal(fd);
    return console;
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

bool isPlainAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
}

// The length of the well-formed UTF-8 character at the start of `text`
// (the Unicode Standard's table 3-7: no overlong form, no surrogate,
// nothing past U+10FFFF), or 0 when its first byte starts none.
std::size_t characterLength(std::string_view text) {
    const auto byteAt = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned lead = byteAt(0);
    const auto follows = [&](std::size_t k, unsigned low, unsigned high) {
        return byteAt(k) >= low && byteAt(k) <= high;
    };
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return follows(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// A character that a terminal may take as part of a command: C0 and DEL,
// and the C1 controls U+0080 to U+009F (0x9B alone is CSI on some).
bool isControlCharacter(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character.front());
    if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
    return character.size() == 2 && lead == 0xC2 &&
           static_cast<unsigned char>(character[1]) <= 0x9F;
}

void putEscape(std::string& escaped, char c) {
    if (c == '\n') {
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

// Well-formed UTF-8 stays as it is but for its control characters; each
// of their bytes, and every byte that is no part of a well-formed
// character, is written as an escape. Only the line from `start` on is
// looked at: what comes before it is held text, already done.
void escapeControls(std::string& text, std::size_t start) {
    if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), isPlainAscii))
        return;
    std::string escaped(text, 0, start);
    std::string_view rest = std::string_view(text).substr(start);
    while (!rest.empty()) {
        const std::size_t length = characterLength(rest);
        if (length == 0) {
            putEscape(escaped, rest.front());
            rest.remove_prefix(1);
            continue;
        }
        const std::string_view character = rest.substr(0, length);
        if (isControlCharacter(character)) {
            for (const char c : character) putEscape(escaped, c);
        } else {
            escaped.append(character);
        }
        rest.remove_prefix(length);
    }
    text = std::move(escaped);
}

}  // namespace

void Console::endLine() {
    if (earlier_ != nullptr) earlier_->flush();
    if (escapeControls_) escapeControls(pending_, held_);
    pending_.push_back('\n');
    if (sink_ != nullptr) {
        sink_->append(pending_);
    } else if (inBlocks_) {
        held_ = pending_.size();
        if (held_ >= kBlockBytes) flush();
        return;
    } else if (!broken_) {
        broken_ = !platform::writeText(fd_, pending_);
    }
    pending_.clear();
}

void Console::flush() {
    if (held_ == 0) return;
    if (!broken_) broken_ = !platform::writeText(fd_, std::string_view(pending_).substr(0, held_));
    pending_.erase(0, held_);
    held_ = 0;
}

void Console::heldLines(std::string_view text) {
    if (escapeControls_) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            line(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
        return;
    }
    if (earlier_ != nullptr) earlier_->flush();
    if (sink_ != nullptr) {
        sink_->append(text);
        return;
    }
    // What this console holds goes first; the text, already whole lines,
    // then goes out as it is, in one write rather than copied into a block.
    flush();
    if (!broken_ && !text.empty()) broken_ = !platform::writeText(fd_, text);
}

}  // namespace cellpack
