// SPDX-License-Identifier: MIT
// The one write position of a packed cell file being filled.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace cellpack {

// Fills a buffer front to back: the header, then each cell's box bytes and
// packed rows. It owns the write position, which only moves forward, and
// in a debug build stops at a write that would pass the buffer's end; a
// Release build checks nothing, so the packing loop pays nothing for it.
class PackedWriter {
public:
    explicit PackedWriter(std::span<std::uint8_t> buffer) : buffer_(buffer) {}

    // The next `count` bytes, for the caller to fill; the position moves
    // past them.
    std::uint8_t* take(std::int32_t count) {
        assert(count >= 0 && static_cast<std::size_t>(count) <= buffer_.size() - position_);
        std::uint8_t* at = buffer_.data() + position_;
        position_ += static_cast<std::size_t>(count);
        return at;
    }

    // Bytes written so far.
    std::int32_t position() const { return static_cast<std::int32_t>(position_); }

private:
    std::span<std::uint8_t> buffer_;
    std::size_t position_ = 0;
};

}  // namespace cellpack
