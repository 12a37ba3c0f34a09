// SPDX-License-Identifier: MIT
// A bounds-checked reader of little-endian fields from a block of bytes.
//
// Every header field of a BMP file is read through one of these, so no read
// can go past the bytes that were actually supplied: a read that would is
// answered with zero and marks the cursor as overrun, which the caller
// checks once after a group of fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cellpack::bmp {

class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t offset() const { return offset_; }
    const std::uint8_t* here() const { return data_ + offset_; }
    std::size_t remaining() const { return size_ - offset_; }
    bool has(std::size_t count) const { return count <= remaining(); }
    bool overrun() const { return overrun_; }

    // Moves to `offset`; past the end counts as an overrun.
    void seek(std::size_t offset) {
        if (offset > size_) {
            overrun_ = true;
            offset = size_;
        }
        offset_ = offset;
    }
    void skip(std::size_t count) { seek(count <= remaining() ? offset_ + count : size_ + 1); }

    std::uint8_t u8() {
        if (!take(1)) return 0;
        return data_[offset_ - 1];
    }
    std::uint16_t u16() {
        if (!take(2)) return 0;
        const std::uint8_t* p = data_ + offset_ - 2;
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::uint32_t u32() {
        if (!take(4)) return 0;
        const std::uint8_t* p = data_ + offset_ - 4;
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[3]} << 24;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

private:
    bool take(std::size_t count) {
        if (!has(count)) {
            overrun_ = true;
            offset_ = size_;
            return false;
        }
        offset_ += count;
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool overrun_ = false;
};

}  // namespace cellpack::bmp
