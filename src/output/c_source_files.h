// Writing the C source and its header as one output: both are ready before
// either is put in place, so a failure leaves both old files as they were.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "output/c_source.h"

namespace cellpack {

struct FileWriteResult {
    std::string path;   // the file that could not be written
    std::string error;  // the operating system's reason; empty on success
    bool ok() const { return error.empty(); }
};

// Writes cSourceText to `sourcePath` ("-" for standard output) and, when
// `headerPath` is not empty, cHeaderText to it. Both go to temporary files
// first; then the header is put in place, then the source, so at every
// moment each file holds either its old content or its new.
FileWriteResult writeCSourceFiles(const CSourceFacts& facts, const std::string& sourcePath,
                                  const std::string& headerPath,
                                  std::span<const std::uint8_t> bytes);

}  // namespace cellpack
