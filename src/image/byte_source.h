// SPDX-License-Identifier: MIT
// Where the decoder gets the file's bytes from: a block in memory, or an
// open file read in bounded pieces.
//
// The decoder asks for one range at a time (the headers, a band of pixel
// rows, a piece of compressed data) and works on the bytes in place. From
// memory a range costs nothing; from a file it is read into one reused
// buffer, so an image never needs the whole file in memory at once. A pipe or
// device cannot be read out of order, so it is held in memory, but only as
// far as the decoder says the image can use, in a buffer that never grows
// past that, and only from the first byte the decoder still needs: a
// decoder that reads front to back lets go of what it has passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/result.h"
#include "image/decoded_sheet.h"
#include "image/pixel_store.h"

namespace cellpack {

class ByteSource {
public:
    static ByteSource fromMemory(const std::uint8_t* data, std::size_t size);
    // Reads through `file`, which must stay open while the source is used.
    // A file whose size cannot be known in advance (a pipe, a device) is a
    // stream: it is read into memory only as far as readStreamUpTo asks,
    // and its size is what has been read so far.
    static Result<ByteSource> fromFile(std::FILE* file);

    ByteSource(ByteSource&&) = default;
    ByteSource& operator=(ByteSource&&) = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    std::uint64_t size() const { return size_; }
    // A pipe or device, read front to back: its size is what has been read.
    bool isStream() const { return kind_ == Kind::Stream; }

    // For a stream: reads on until `total` bytes have been read or the
    // stream ends, so that a stream that never ends (/dev/zero, a pipe fed
    // forever) costs no more than the caller says it can use: the buffer
    // grows by doubling, but never past what `total` needs. Does nothing
    // for a block in memory or a regular file, whose size is known.
    Status readStreamUpTo(std::uint64_t total);

    // For a stream: the bytes before `offset` are not viewed again, so they
    // need not be held, and those still to come before it are read past
    // without being kept. Does nothing for memory or a regular file.
    void releaseBefore(std::uint64_t offset);

    // The `count` bytes at `offset`, valid until the next call, or why the
    // range cannot be had (not in the source, or the file cannot be read).
    Result<const std::uint8_t*> view(std::uint64_t offset, std::size_t count);

private:
    enum class Kind { Memory, File, Stream };

    ByteSource() = default;
    void keep(const std::uint8_t* bytes, std::size_t count, std::uint64_t total);
    void dropReleased();
    Result<const std::uint8_t*> viewFile(std::uint64_t offset, std::size_t count);

    Kind kind_ = Kind::Memory;
    const std::uint8_t* memory_ = nullptr;  // the whole source, for Kind::Memory
    std::FILE* file_ = nullptr;             // for Kind::File and Kind::Stream
    bool streamEnded_ = false;
    std::uint64_t size_ = 0;  // for a stream: the bytes read so far
    // File bytes [bufferOffset_, bufferOffset_ + buffer_.size()): what a
    // stream holds. Growing it leaves the new bytes unfilled, since a read
    // overwrites them at once, and a large one sits on huge pages.
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> buffer_;
    std::uint64_t bufferOffset_ = 0;
    // File bytes [rangeOffset_, rangeOffset_ + range_.size()): the last
    // range viewed of a regular file. A large one (a band of rows) sits on
    // huge pages from a smaller size than the stream's buffer, since each
    // read fills it whole at once, where the stream's grows in steps.
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t, platform::BlockUse::Whole>> range_;
    std::uint64_t rangeOffset_ = 0;
    std::uint64_t released_ = 0;  // a stream's first byte still needed
};

// A decoder of one image format, or of any format it recognises.
using SourceDecoder = Result<DecodedSheet> (*)(ByteSource& source);

// Whatever reads a source: a decoder, or one bound to the run's options.
using SourceReader = std::function<Result<DecodedSheet>(ByteSource& source)>;

// Decodes the open `file` with `decode`: a regular file from its start, a
// pipe from where it stands. A file that cannot be read fails like a
// malformed one, with the system's words as the failure.
Result<DecodedSheet> decodeOpenFile(std::FILE* file, const SourceReader& decode);

// The same for the file at the UTF-8 `path`, opened and closed here.
Result<DecodedSheet> decodeFileAt(const char* path, const SourceReader& decode);

}  // namespace cellpack
