// SPDX-License-Identifier: MIT
// The files a run writes, as one list: each output names its path and, once
// its writer has run, holds its bytes. The list is known from the command
// line before anything is read, so the same-file checks loop over it, and
// it is delivered at once: every file in place, or none changed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/stream_path.h"

namespace cellpack {

struct OutputFile {
    std::string role;  // as the command line names it: "OUT", "--header", "SHEET"
    StreamPath path;   // "-" for standard output
    std::string what;  // what it holds, for a failure on standard output: "packed file"

    // The bytes to deliver: made for this output, or a view of bytes that
    // live as long as the delivery (the packed file's buffer).
    void hold(std::vector<std::uint8_t> bytes) {
        made_ = std::move(bytes);
        view_ = {};
        viewing_ = false;
    }
    void view(std::span<const std::uint8_t> bytes) {
        made_.clear();
        view_ = bytes;
        viewing_ = true;
    }
    std::span<const std::uint8_t> bytes() const {
        return viewing_ ? view_ : std::span<const std::uint8_t>(made_);
    }

    // How a failure names it: 'cells.h', or the C source to standard output.
    std::string shownInFailure() const {
        return path.isStream() ? "the " + what + " to standard output" : "'" + path.text() + "'";
    }

private:
    std::vector<std::uint8_t> made_;
    std::span<const std::uint8_t> view_;
    bool viewing_ = false;
};

inline OutputFile plannedOutput(std::string role, std::string path, std::string what) {
    OutputFile output;
    output.role = std::move(role);
    output.path = StreamPath::output(std::move(path));
    output.what = std::move(what);
    return output;
}

// Delivers every output, all of them or none (platform/deliver.h): each file
// is made ready beside its target and each device or FIFO opened, then
// standard output and the devices are written, and only then are the files
// put in place, the first output (OUT) last. A failure leaves every file as
// it was and reads "cannot write 'path': reason", or "cannot write the C
// source to standard output: reason".
Status deliverOutputs(std::span<const OutputFile> outputs);

}  // namespace cellpack
