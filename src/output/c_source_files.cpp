/*
 * Generates the C source and the optional header in memory, prepares each destination file, and
 * only then commits them, header first. A source bound for standard output has nothing to prepare
 * and is written in the last step. The first step that fails ends the run, and its path and reason
 * are returned.
 */
#include "output/c_source_files.h"

#include "output/file_output.h"
#include "platform/console_output.h"

namespace cellpack {
namespace {

// A view, not a copy: the string must outlive its use, and a prepared file needs the bytes until
// its commit.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

FileWriteResult failure(const std::string& path, std::string error) {
    return FileWriteResult{path, std::move(error)};
}

}  // namespace

FileWriteResult writeCSourceFiles(const CSourceFacts& facts, const std::string& sourcePath,
                                  const std::string& headerPath,
                                  std::span<const std::uint8_t> bytes) {
    const std::string source = cSourceText(facts, bytes);
    const std::string header = headerPath.empty() ? std::string() : cHeaderText(facts, bytes);
    const bool toStandardOutput = sourcePath == "-";

    // An early return destroys these uncommitted, so a header already prepared is dropped when the
    // source cannot be.
    PreparedFile preparedHeader;
    PreparedFile preparedSource;
    if (!headerPath.empty()) {
        std::string error = prepareFileContent(headerPath.c_str(), bytesOf(header), preparedHeader);
        if (!error.empty()) return failure(headerPath, std::move(error));
    }
    if (!toStandardOutput) {
        std::string error = prepareFileContent(sourcePath.c_str(), bytesOf(source), preparedSource);
        if (!error.empty()) return failure(sourcePath, std::move(error));
    }
    if (!headerPath.empty()) {
        if (std::string error = commitFileContent(preparedHeader); !error.empty()) {
            return failure(headerPath, std::move(error));
        }
    }
    std::string error = toStandardOutput
                            ? platform::writeBinary(platform::kStandardOutput, bytesOf(source))
                            : commitFileContent(preparedSource);
    if (!error.empty()) return failure(sourcePath, std::move(error));
    return {};
}

}  // namespace cellpack
