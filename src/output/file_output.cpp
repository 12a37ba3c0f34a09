// The system's own way of replacing a file safely lives in src/platform;
// this is the interface the tools write their files through.
#include "output/file_output.h"

namespace cellpack {

std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes) {
    return platform::replaceFileContent(path, bytes);
}

std::string prepareFileContent(const char* path, std::span<const std::uint8_t> bytes,
                               PreparedFile& prepared) {
    return platform::prepareReplacement(path, bytes, prepared);
}

std::string commitFileContent(PreparedFile& prepared) {
    return platform::commitReplacement(prepared);
}

void abandonFileContent(PreparedFile& prepared) {
    platform::abandonReplacement(prepared);
}

}  // namespace cellpack
