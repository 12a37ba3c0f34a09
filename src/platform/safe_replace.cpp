// SPDX-License-Identifier: MIT
// The steps of safe replacement, the same on every system: what is checked,
// written and flushed before anything changes at the target, and what is
// removed on every way out. Each system's own calls, and its kind of error
// code, are in native_files.h of its folder.
//
// Every allocation that can fail happens before the temporary file exists
// or while TemporaryFile owns it, so an out-of-memory exception removes the
// file on the way out as well.
#include "platform/safe_replace.h"

#include <optional>
#include <utility>

#ifdef _WIN32
#include "platform/win32/native_files.h"
#else
#include "platform/posix/native_files.h"
#endif

namespace cellpack::platform {
namespace {

using native::Error;

Status failure(Error error) {
    return fail(native::describe(error));
}

// The temporary file beside the target. Until it is moved into place it is
// removed when this object goes, on every path out: an early return or an
// exception.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        closeHandle();
        if (exists_) native::removeTemporary(file_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file and gives it the whole new content, on the disk.
    Error fill(const native::Target& target, std::span<const std::uint8_t> bytes) {
        if (Error error = native::createTemporary(target, file_); error != 0) return error;
        exists_ = true;
        if (Error error = native::matchPermissions(file_, target); error != 0) return error;
        if (Error error = native::writeAll(file_.handle, bytes); error != 0) return error;
        if (Error error = native::flushToDisk(file_.handle); error != 0) return error;
        return closeHandle();
    }

    // The one step that swaps the whole content.
    Error moveIntoPlace(const native::Target& target) {
        if (Error error = native::moveIntoPlace(file_, target); error != 0) return error;
        exists_ = false;
        return 0;
    }

private:
    Error closeHandle() {
        const native::Handle handle = std::exchange(file_.handle, native::kNoHandle);
        return handle == native::kNoHandle ? 0 : native::closeHandle(handle);
    }

    native::Temporary file_;
    bool exists_ = false;
};

// A device or FIFO opened for writing where it stands.
class OpenDevice {
public:
    OpenDevice() = default;
    ~OpenDevice() { close(); }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;

    Error open(const native::Target& target) { return native::openInPlace(target, handle_); }

    Error write(std::span<const std::uint8_t> bytes) {
        const Error error = native::writeAll(handle_, bytes);
        const Error closeError = close();
        return error != 0 ? error : closeError;
    }

private:
    Error close() {
        const native::Handle handle = std::exchange(handle_, native::kNoHandle);
        return handle == native::kNoHandle ? 0 : native::closeHandle(handle);
    }

    native::Handle handle_ = native::kNoHandle;
};

}  // namespace

// What prepare() leaves for the later steps: the target, and either its
// finished temporary file or the open device with the bytes still to write.
struct PreparedReplacement::State {
    native::Target target;
    std::optional<TemporaryFile> temporary;
    OpenDevice device;
    std::span<const std::uint8_t> bytes;
    bool written = false;  // the device has had its bytes
};

namespace {

Error prepareState(const char* path, std::span<const std::uint8_t> bytes,
                   PreparedReplacement::State& state) {
    if (Error error = native::inspectTarget(path, state.target); error != 0) return error;
    switch (state.target.kind) {
        case TargetKind::Folder:
            return native::kIsFolder;
        case TargetKind::Device:
            state.bytes = bytes;
            return state.device.open(state.target);
        case TargetKind::RegularFile:
            if (Error error = native::checkWritable(state.target); error != 0) return error;
            break;
        case TargetKind::NewFile:
            break;
    }
    state.temporary.emplace();
    return state.temporary->fill(state.target, bytes);
}

}  // namespace

PreparedReplacement::PreparedReplacement() = default;
PreparedReplacement::~PreparedReplacement() = default;

Status PreparedReplacement::prepare(const char* path, std::span<const std::uint8_t> bytes) {
    abandon();
    auto state = std::make_unique<State>();
    if (Error error = prepareState(path, bytes, *state); error != 0) return failure(error);
    state_ = std::move(state);
    return {};
}

bool PreparedReplacement::writesInPlace() const {
    return state_ && state_->target.kind == TargetKind::Device;
}

Status PreparedReplacement::writeInPlace() {
    if (!writesInPlace() || state_->written) return {};
    state_->written = true;
    if (Error error = state_->device.write(state_->bytes); error != 0) {
        state_.reset();
        return failure(error);
    }
    return {};
}

Status PreparedReplacement::commit() {
    if (!state_) return failure(native::kNotPrepared);
    if (writesInPlace()) {
        Status written = writeInPlace();
        state_.reset();
        return written;
    }
    const Error error = state_->temporary->moveIntoPlace(state_->target);
    state_.reset();
    if (error != 0) return failure(error);
    return {};
}

void PreparedReplacement::abandon() {
    state_.reset();
}

}  // namespace cellpack::platform
