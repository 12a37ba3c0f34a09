// SPDX-License-Identifier: MIT
// Replacing a file's content in one step, so that a reader never finds a
// half-written file and a failed or interrupted run leaves the old file as
// it was.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/result.h"

namespace cellpack::platform {

// New content for the file at a UTF-8 path, in steps, for outputs that must
// all be ready before any of them is put in place.
//
// prepare() looks at what stands at the path and changes nothing there: a
// regular file, or a path where nothing stands yet, gets a temporary file
// beside it (.NAME.cellpack-XXXXXX) holding the new content, written,
// checked and flushed to the disk; a device or FIFO is opened, and a FIFO
// without a reader fails at once. commit() then puts the content in place:
// it renames the temporary file over the target in one step, or writes the
// device or FIFO where it stands (writeInPlace() does that earlier, for a
// caller that writes every stream before putting any file in place). A
// preparation that is abandoned, or destroyed before its commit, removes
// what it made, and so does an interrupt once prepareProcess has run.
// `bytes` must stay alive until the commit. Failures answer the system's
// reason; the caller names the path.
class PreparedReplacement {
public:
    PreparedReplacement();
    ~PreparedReplacement();
    PreparedReplacement(const PreparedReplacement&) = delete;
    PreparedReplacement& operator=(const PreparedReplacement&) = delete;

    Status prepare(const char* path, std::span<const std::uint8_t> bytes);
    // True once prepared for a device or FIFO, which is written, not replaced.
    bool writesInPlace() const;
    // For a device or FIFO: writes the bytes now. Nothing for a file.
    Status writeInPlace();
    Status commit();
    void abandon();

    struct State;  // what is kept between the steps

private:
    std::unique_ptr<State> state_;
};

}  // namespace cellpack::platform
