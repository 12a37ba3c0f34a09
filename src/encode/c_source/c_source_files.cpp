// SPDX-License-Identifier: MIT
#include "encode/c_source/c_source_files.h"

#include <string>

namespace cellpack {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

void writeCSourceFiles(const CSourceFacts& facts, std::span<const std::uint8_t> bytes,
                       OutputFile& source, OutputFile* header) {
    // Both texts come from the same facts and bytes, so the numbers the source checks with #if
    // equal the macros in the header written beside it.
    source.hold(bytesOf(cSourceText(facts, bytes)));
    if (header != nullptr) header->hold(bytesOf(cHeaderText(facts, bytes)));
}

}  // namespace cellpack
