#include "image/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/file_probe.h"

namespace cellpack {

ByteSource ByteSource::fromMemory(const std::uint8_t* data, std::size_t size) {
    ByteSource source;
    source.inMemory_ = true;
    source.memory_ = data;
    source.size_ = size;
    return source;
}

ByteSource ByteSource::fromFile(std::FILE* file, std::string& error) {
    ByteSource source;
    platform::FileProbe probe;
    error = platform::probeOpenFile(file, probe);
    if (!error.empty()) return source;
    if (probe.kind == platform::FileKind::Folder) {
        error = std::strerror(EISDIR);
        return source;
    }
    if (probe.kind == platform::FileKind::Regular) {
        source.file_ = file;
        source.size_ = probe.size;
        return source;
    }
    // Not a regular file: its length is only known once it has been read.
    source.inMemory_ = true;
    source.memory_ = source.buffer_.data();
    source.stream_ = file;
    return source;
}

std::string ByteSource::readStreamUpTo(std::uint64_t total) {
    std::uint8_t chunk[65536];
    while (stream_ != nullptr && size_ < total) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, total - size_));
        const std::size_t got = std::fread(chunk, 1, want, stream_);
        buffer_.insert(buffer_.end(), chunk, chunk + got);
        memory_ = buffer_.data();
        size_ = buffer_.size();
        if (got < want) {
            const bool failed = std::ferror(stream_) != 0;
            stream_ = nullptr;
            if (failed) return std::strerror(errno);
        }
    }
    return {};
}

const std::uint8_t* ByteSource::view(std::uint64_t offset, std::size_t count) {
    static const std::uint8_t kNothing = 0;
    if (offset > size_ || count > size_ - offset) {
        readError_ = "the file ends before the data it describes";
        return nullptr;
    }
    if (count == 0) return &kNothing;
    if (inMemory_) return memory_ + offset;
    if (offset >= bufferOffset_ && offset - bufferOffset_ <= buffer_.size() &&
        count <= buffer_.size() - (offset - bufferOffset_))
        return buffer_.data() + (offset - bufferOffset_);

    if (offset != filePosition_) {
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
            std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
            readError_ = std::string("cannot seek in the file: ") + std::strerror(errno);
            return nullptr;
        }
    }
    buffer_.resize(count);
    const std::size_t got = std::fread(buffer_.data(), 1, count, file_);
    filePosition_ = offset + got;
    bufferOffset_ = offset;
    if (got != count) {
        buffer_.clear();
        readError_ = std::ferror(file_)
                         ? std::string("cannot read the file: ") + std::strerror(errno)
                         : std::string("the file became shorter while being read");
        return nullptr;
    }
    return buffer_.data();
}

namespace {

BitmapResult readFailure(std::string message) {
    BitmapResult result;
    result.error = std::move(message);
    return result;
}

}  // namespace

BitmapResult decodeOpenFile(std::FILE* file, SourceDecoder decode) {
    std::string error;
    ByteSource source = ByteSource::fromFile(file, error);
    if (!error.empty()) return readFailure(error);
    return decode(source);
}

BitmapResult decodeFileAt(const char* path, SourceDecoder decode) {
    std::string openError;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openForReading(path, openError),
                                                         std::fclose);
    if (!file) return readFailure(openError);
    return decodeOpenFile(file.get(), decode);
}

}  // namespace cellpack
