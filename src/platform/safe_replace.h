// Replacing a file's content in one step, so that a reader never finds a
// half-written file and a failed run leaves the old file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cellpack::platform {

// Replacing a file in two steps, for outputs that must all be ready
// before any of them is put in place: prepareReplacement writes, checks and
// flushes the new content beside the target and changes nothing at `path`;
// commitReplacement then puts it in place in one step. A preparation that
// is abandoned, or destroyed before its commit, removes what it prepared.
// A device at `path` is written at commit time, so `bytes` must stay alive
// until then. Each answers an empty string, or the system's reason.
class PreparedReplacement {
public:
    PreparedReplacement();
    ~PreparedReplacement();
    PreparedReplacement(const PreparedReplacement&) = delete;
    PreparedReplacement& operator=(const PreparedReplacement&) = delete;

    struct State;  // what each system keeps between the two steps

private:
    friend std::string prepareReplacement(const char*, std::span<const std::uint8_t>,
                                          PreparedReplacement&);
    friend std::string commitReplacement(PreparedReplacement&);
    friend void abandonReplacement(PreparedReplacement&);
    std::unique_ptr<State> state_;
};

std::string prepareReplacement(const char* path, std::span<const std::uint8_t> bytes,
                               PreparedReplacement& prepared);
std::string commitReplacement(PreparedReplacement& prepared);
void abandonReplacement(PreparedReplacement& prepared);

// Writes `bytes` as the whole new content of the file at the UTF-8 `path`:
// a regular file (or nothing yet) is replaced through a temporary file in
// the same folder, a device is written where it stands. Returns an empty
// string on success, else the system's reason (the caller names the path).
// On failure nothing at `path` has changed and no temporary file is left.
// The same on every system: the two steps above in one.
inline std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes) {
    PreparedReplacement prepared;
    if (std::string error = prepareReplacement(path, bytes, prepared); !error.empty()) {
        return error;
    }
    return commitReplacement(prepared);
}

}  // namespace cellpack::platform
