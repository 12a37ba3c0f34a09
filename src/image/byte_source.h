// Where the decoder gets the file's bytes from: a block in memory, or an
// open file read in bounded pieces.
//
// The decoder asks for one range at a time (the headers, a band of pixel
// rows, a compressed stream) and works on the bytes in place. From memory a
// range costs nothing; from a file it is read into one reused buffer, so an
// uncompressed image never needs the whole file in memory at once. A pipe or
// device cannot be read out of order, so it is held in memory, but only as
// far as the decoder says the image can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace cellpack {

class ByteSource {
public:
    static ByteSource fromMemory(const std::uint8_t* data, std::size_t size);
    // Reads through `file`, which must stay open while the source is used.
    // A file whose size cannot be known in advance (a pipe, a device) is a
    // stream: it is read into memory only as far as readStreamUpTo asks,
    // and its size is what has been read so far.
    static ByteSource fromFile(std::FILE* file, std::string& error);

    ByteSource(ByteSource&&) = default;
    ByteSource& operator=(ByteSource&&) = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    std::uint64_t size() const { return size_; }

    // For a stream: reads on until `total` bytes are held or the stream
    // ends, so that a stream that never ends (/dev/zero, a pipe fed
    // forever) costs no more than the caller says it can use. Does nothing
    // for a block in memory or a regular file, whose size is known.
    std::string readStreamUpTo(std::uint64_t total);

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
    std::FILE* stream_ = nullptr;  // a stream not yet read to its end
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> buffer_;  // file bytes [bufferOffset_, +buffer_.size())
    std::uint64_t bufferOffset_ = 0;
    std::uint64_t filePosition_ = 0;
    std::string readError_;
};

// A decoder of one image format, or of any format it recognises.
using SourceDecoder = BitmapResult (*)(ByteSource& source);

// Decodes the open `file` with `decode`: a regular file from its start, a
// pipe from where it stands. A file that cannot be read fails like a
// malformed one, with the system's words as the result's error.
BitmapResult decodeOpenFile(std::FILE* file, SourceDecoder decode);

// The same for the file at the UTF-8 `path`, opened and closed here.
BitmapResult decodeFileAt(const char* path, SourceDecoder decode);

}  // namespace cellpack
