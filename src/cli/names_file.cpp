// SPDX-License-Identifier: MIT
#include "cli/names_file.h"

#include <cstdint>

#include "platform/file_probe.h"
#include "report/run_messages.h"

namespace cellpack {
namespace {

// Far beyond 255 names or codes with comments: a larger file is neither
// a names file nor a metrics file.
constexpr std::size_t kLargestNamesFile = 1 << 20;

// Both readers below use this, and each puts the error it returns into a message of its own that
// names the path.
Result<std::string> readSmallFile(const std::string& path) {
    Result<platform::OpenFile> file = platform::openForReading(path.c_str());
    if (!file) return fail(file.error());
    std::string text;
    std::uint8_t buffer[4096];
    // A size equal to the limit goes round once more: after 256 full reads the text holds exactly
    // 1048576 bytes, and one further read tells a file of that size from a larger one.
    while (text.size() <= kLargestNamesFile) {
        Result<std::size_t> got = platform::readFrom(file->get(), buffer);
        if (!got) return fail(got.error());
        text.append(reinterpret_cast<const char*>(buffer), *got);
        // A read that leaves the buffer partly unfilled counts as the end of the file, so a file
        // of exactly 4096 bytes takes a second read.
        if (*got < sizeof buffer) break;
    }
    if (text.size() > kLargestNamesFile) return fail(namesFileTooLarge());
    return text;
}

}  // namespace

Result<std::vector<CellName>> readNamesFile(const std::string& path) {
    Result<std::string> text = readSmallFile(path);
    if (!text) return fail(cannotReadNamesFile(path, text.error()));
    return parseCellNames(*text, path);
}

Result<MetricsFile> readMetricsFile(const std::string& path) {
    Result<std::string> text = readSmallFile(path);
    if (!text) return fail(cannotReadMetricsFile(path, text.error()));
    return parseMetricsText(*text, path);
}

}  // namespace cellpack
