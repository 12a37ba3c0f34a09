// SPDX-License-Identifier: MIT
// The line writer that every printing stage takes as a parameter.
//
// A line is built from pieces in a buffer. On a terminal it is handed to
// its destination in one write together with its newline, so each finished
// line reaches the reader at once (the report is meant to be watched while a
// run goes on). Anywhere else (a file, a pipe) finished lines are held and
// written in blocks of about kBlockBytes, and the rest when the caller
// flushes: a long report then costs a few writes instead of one per line.
// A destination that fails (closed, full, a pipe whose reader has gone) is
// remembered as broken and never stops the caller: the report is a
// by-product, the packed file is the product.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cellpack {

class Console {
public:
    // Lines held before a console that writes in blocks writes them.
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    // Writes the finished lines to the file descriptor `fd`: each at once
    // when `fd` is a terminal, in blocks otherwise.
    static Console toDescriptor(int fd);
    // The same, for messages: a control character in a line (from a file
    // name, say) is written as an escape (\n, \t, \r, \xHH for each of its
    // bytes), so a message stays one line and sends no control sequence to
    // a terminal. The C1 controls U+0080 to U+009F count as control
    // characters, and so does every byte that is no part of well-formed
    // UTF-8; any other UTF-8 character is written as it is.
    static Console forMessages(int fd);
    // Appends each finished line to `*sink` (for tests and tools that
    // want the text in memory).
    static Console toString(std::string* sink);
    // Takes every line and delivers none (a report that was asked away).
    static Console discard();

    Console& put(std::string_view text) {
        pending_.append(text);
        return *this;
    }
    Console& put(char c) {
        pending_.push_back(c);
        return *this;
    }
    // Signed decimal: a minus sign when negative, no padding, no grouping.
    Console& put(std::int32_t number);

    // Room for `count` more characters of the current line, for a caller
    // that fills a long piece in place (a preview row) instead of putting
    // it character by character. The caller writes all `count` characters
    // before the next call on this console.
    char* extend(std::size_t count) {
        const std::size_t used = pending_.size();
        pending_.resize(used + count);
        return pending_.data() + used;
    }

    // Ends the line: appends the newline and delivers the whole line, or
    // holds it with the others of a block.
    void endLine();

    // Delivers the finished lines held so far (a line being built stays).
    void flush();

    // Before each line of this console, `earlier`'s held lines are
    // delivered. The messages follow the report so: where both streams
    // reach one file or one terminal, a warning stays between the report
    // lines it came after. `earlier` must outlive this console's use.
    void deliverAfter(Console& earlier) { earlier_ = &earlier; }

    // Delivers `text`, whole lines each ending in a newline, with no line
    // under way: in one write, as the lines held back by a pass that could
    // not print them as they came (a console for messages escapes each).
    void heldLines(std::string_view text);

    // Convenience for a line of one piece.
    void line(std::string_view text) {
        put(text);
        endLine();
    }

    // True once a write to the destination has failed (for a console that
    // writes in blocks, known once the lines were flushed).
    bool broken() const { return broken_; }

private:
    Console(int fd, std::string* sink) : fd_(fd), sink_(sink) {}

    int fd_ = -1;
    std::string* sink_ = nullptr;
    bool broken_ = false;
    bool escapeControls_ = false;
    bool inBlocks_ = false;
    // The lines held (the first `held_` bytes, each line with its newline),
    // then the line being built.
    std::string pending_;
    std::size_t held_ = 0;
    Console* earlier_ = nullptr;
};

}  // namespace cellpack
