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

// Which of a run's outputs a file is: the operand or option that names it
// (report/output_words.h words each as the command line spells it).
enum class OutputRole {
    Out,       // cellpack's OUT
    Header,    // --header
    Annotate,  // --annotate
    Metrics,   // --metrics, when the run writes it (a font's metrics)
    Sheet,     // cellunpack's SHEET
    SheetOut,  // --sheet-out: the sheet cellpack generated from a font
};

// What an output holds.
enum class OutputContent {
    PackedFile,
    CSource,
    CHeader,
    Picture,  // the annotated picture
    Metrics,  // the text metrics file
    Sheet,    // a cell sheet drawn by cellunpack
};

struct OutputFile {
    OutputRole role = OutputRole::Out;
    StreamPath path;  // "-" for standard output
    OutputContent content = OutputContent::PackedFile;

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

private:
    std::vector<std::uint8_t> made_;
    std::span<const std::uint8_t> view_;
    bool viewing_ = false;
};

inline OutputFile plannedOutput(OutputRole role, std::string path, OutputContent content) {
    OutputFile output;
    output.role = role;
    output.path = StreamPath::output(std::move(path));
    output.content = content;
    return output;
}

// How a failure to deliver an output names it: report/output_words.h has
// the words ("'cells.h'", "the C source to standard output").
using OutputNamer = std::string (*)(const OutputFile& output);

// Delivers every output, all of them or none (platform/deliver.h): each file
// is made ready beside its target and each device or FIFO opened, then
// standard output and the devices are written, and only then are the files
// put in place, the first output (OUT) last. A failure leaves every file as
// it was and reads "cannot write " + shownInFailure(output) + ": reason".
Status deliverOutputs(std::span<const OutputFile> outputs, OutputNamer shownInFailure);

}  // namespace cellpack
