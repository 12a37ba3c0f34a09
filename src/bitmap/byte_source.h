// Where the decoder gets the file's bytes from: a block in memory, or an
// open file read in bounded pieces.
//
// The decoder asks for one range at a time (the headers, a band of pixel
// rows, a compressed stream) and works on the bytes in place. From memory a
// range costs nothing; from a file it is read into one reused buffer, so an
// uncompressed image never needs the whole file in memory at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cellpack::bmp {

class ByteSource {
  public:
    static ByteSource fromMemory(const std::uint8_t* data, std::size_t size);
    // Reads through `file`, which must stay open while the source is used.
    // A file whose size cannot be known in advance (a pipe, say) is read
    // whole into memory first.
    static ByteSource fromFile(std::FILE* file, std::string& error);

    ByteSource(ByteSource&&) = default;
    ByteSource& operator=(ByteSource&&) = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    std::uint64_t size() const { return size_; }

    // The `count` bytes at `offset`, valid until the next call. Answers
    // nullptr, with readError() set, when the range is not in the source or
    // the file cannot be read.
    const std::uint8_t* view(std::uint64_t offset, std::size_t count);

    const std::string& readError() const { return readError_; }

  private:
    ByteSource() = default;

    bool inMemory_ = false;
    const std::uint8_t* memory_ = nullptr;  // the whole source, when in memory
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> buffer_;  // file bytes [bufferOffset_, +buffer_.size())
    std::uint64_t bufferOffset_ = 0;
    std::uint64_t filePosition_ = 0;
    std::string readError_;
};

}  // namespace cellpack::bmp
