// SPDX-License-Identifier: MIT
// A path from the command line, where "-" stands for a standard stream:
// standard input for what a tool reads, standard output for what it writes.
// Messages name such a path 'like this', and the stream (standard input),
// so that it cannot be taken for a file named "-".
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace cellpack {

// 'text', as messages quote a name or a value.
inline std::string inQuotes(std::string_view text) {
    std::string words;
    words.reserve(text.size() + 2);
    words += '\'';
    words += text;
    words += '\'';
    return words;
}

enum class StreamDirection { Input, Output };

class StreamPath {
public:
    StreamPath() = default;
    StreamPath(std::string text, StreamDirection direction)
        : text_(std::move(text)), direction_(direction) {}

    static StreamPath input(std::string text) {
        return StreamPath(std::move(text), StreamDirection::Input);
    }
    static StreamPath output(std::string text) {
        return StreamPath(std::move(text), StreamDirection::Output);
    }

    // The path as given, "-" included.
    const std::string& text() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    bool isStream() const { return text_ == "-"; }
    StreamDirection direction() const { return direction_; }
    // 0 for standard input, 1 for standard output.
    int streamNumber() const { return direction_ == StreamDirection::Input ? 0 : 1; }

    // "(standard input)" or "(standard output)" for "-", else 'path'.
    std::string shown() const {
        if (!isStream()) return inQuotes(text_);
        return direction_ == StreamDirection::Input ? "(standard input)" : "(standard output)";
    }

private:
    std::string text_;
    StreamDirection direction_ = StreamDirection::Input;
};

}  // namespace cellpack
