// SPDX-License-Identifier: MIT
#include "image/byte_source.h"

#include <algorithm>
#include <string>

#include "platform/file_probe.h"

namespace cellpack {
namespace {

// Bytes read from a stream at a time.
constexpr std::size_t kStreamChunk = 65536;

}  // namespace

ByteSource ByteSource::fromMemory(const std::uint8_t* data, std::size_t size) {
    ByteSource source;
    source.kind_ = Kind::Memory;
    source.memory_ = data;
    source.size_ = size;
    return source;
}

Result<ByteSource> ByteSource::fromFile(std::FILE* file) {
    const Result<platform::FileProbe> probed = platform::probeOpenFile(file);
    if (!probed) return fail(probed.error());
    const platform::FileProbe& probe = *probed;
    if (probe.kind == platform::FileKind::Folder) return fail(platform::folderReason());
    ByteSource source;
    source.file_ = file;
    if (probe.kind == platform::FileKind::Regular) {
        source.kind_ = Kind::File;
        source.size_ = probe.size;
        return source;
    }
    // Not a regular file: its length is only known once it has been read.
    source.kind_ = Kind::Stream;
    return source;
}

Status ByteSource::readStreamUpTo(std::uint64_t total) {
    if (kind_ != Kind::Stream) return {};
    std::uint8_t chunk[kStreamChunk];
    while (!streamEnded_ && size_ < total) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, total - size_));
        const Result<std::size_t> got = platform::readFrom(file_, {chunk, want});
        if (!got) {
            streamEnded_ = true;
            return fail(got.error());
        }
        keep(chunk, *got, total);
        if (*got < want) streamEnded_ = true;
    }
    return {};
}

// Appends the next `count` bytes of the stream, leaving out those before
// the released offset. Growing the buffer doubles it, as a vector does, but
// never past the `total` bytes the caller asked to read up to.
void ByteSource::keep(const std::uint8_t* bytes, std::size_t count, std::uint64_t total) {
    if (buffer_.empty() && released_ > size_) {
        const std::size_t skipped =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, released_ - size_));
        bytes += skipped;
        count -= skipped;
        size_ += skipped;
        bufferOffset_ = size_;
    }
    const std::size_t needed = buffer_.size() + count;
    if (needed > buffer_.capacity()) {
        const std::uint64_t most = total - bufferOffset_;
        const std::uint64_t doubled = std::uint64_t{2} * buffer_.capacity();
        buffer_.reserve(
            static_cast<std::size_t>(std::min(std::max<std::uint64_t>(needed, doubled), most)));
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    size_ += count;
}

void ByteSource::releaseBefore(std::uint64_t offset) {
    if (kind_ != Kind::Stream || offset <= released_) return;
    released_ = offset;
    dropReleased();
}

// Drops the released bytes the buffer still holds once they are at least
// as many as those it keeps, so that moving the kept ones forward costs no
// more, over a whole stream, than reading them did.
void ByteSource::dropReleased() {
    const std::uint64_t end = bufferOffset_ + buffer_.size();
    const std::size_t passed = static_cast<std::size_t>(std::min(released_, end) - bufferOffset_);
    if (passed == 0 || passed < buffer_.size() - passed) return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(passed));
    bufferOffset_ += passed;
}

Result<const std::uint8_t*> ByteSource::view(std::uint64_t offset, std::size_t count) {
    static const std::uint8_t kNothing = 0;
    if (offset > size_ || count > size_ - offset)
        return fail("the file ends before the data it describes");
    if (count == 0) return &kNothing;
    switch (kind_) {
        case Kind::Memory:
            return memory_ + offset;
        case Kind::Stream:
            // The decoders never look back before what they released.
            if (offset < bufferOffset_) return fail("the file's data is out of order");
            return buffer_.data() + (offset - bufferOffset_);
        case Kind::File:
            break;
    }
    return viewFile(offset, count);
}

// A regular file is read with a read at the offset (pread), so that
// nothing depends on where the stream stands and bands can be read in any
// order. A file cut short since its size was taken reads fewer bytes than
// asked for, and says so.
Result<const std::uint8_t*> ByteSource::viewFile(std::uint64_t offset, std::size_t count) {
    if (offset >= rangeOffset_ && offset - rangeOffset_ <= range_.size() &&
        count <= range_.size() - (offset - rangeOffset_))
        return range_.data() + (offset - rangeOffset_);

    range_.resize(count);
    const Result<std::size_t> read = platform::readAt(file_, offset, range_);
    if (!read) {
        range_.clear();
        return fail("cannot read the file: " + read.error());
    }
    rangeOffset_ = offset;
    if (*read != count) {
        range_.clear();
        return fail("the file became shorter while being read");
    }
    return range_.data();
}

Result<DecodedSheet> decodeOpenFile(std::FILE* file, const SourceReader& decode) {
    Result<ByteSource> source = ByteSource::fromFile(file);
    if (!source) return fail(source.error());
    return decode(*source);
}

Result<DecodedSheet> decodeFileAt(const char* path, const SourceReader& decode) {
    const Result<platform::OpenFile> file = platform::openForReading(path);
    if (!file) return fail(file.error());
    return decodeOpenFile(file->get(), decode);
}

}  // namespace cellpack
