// The system's own way of replacing a file safely lives in src/platform;
// this is the interface the tools write their files through.
#include "output/file_output.h"

#include "platform/safe_replace.h"

namespace cellpack {

std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes) {
    return platform::replaceFileContent(path, bytes);
}

}  // namespace cellpack
