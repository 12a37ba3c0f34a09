// Replacing a file's content in one step, so that a reader never finds a
// half-written file and a failed run leaves the old file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cellpack {

// Writes `bytes` as the whole new content of the file at `path`. Returns an
// empty string on success, else the operating system's reason (the caller
// names the path). On failure nothing at `path` has changed.
std::string replaceFileContent(const char* path, std::span<const std::uint8_t> bytes);

// The same replacement in two steps, for outputs that must all be ready
// before any of them is put in place: prepareFileContent writes, checks and
// flushes the new content beside the target and changes nothing at `path`;
// commitFileContent then puts it in place in one step. A PreparedFile that
// is abandoned, or destroyed before its commit, removes what it prepared.
// A device or FIFO at `path` is written at commit time, so `bytes` must
// stay alive until then.
class PreparedFile {
public:
    PreparedFile();
    ~PreparedFile();
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;

    struct State;

private:
    friend std::string prepareFileContent(const char*, std::span<const std::uint8_t>,
                                          PreparedFile&);
    friend std::string commitFileContent(PreparedFile&);
    friend void abandonFileContent(PreparedFile&);
    std::unique_ptr<State> state_;
};

// Each returns an empty string on success, else the operating system's reason.
std::string prepareFileContent(const char* path, std::span<const std::uint8_t> bytes,
                               PreparedFile& prepared);
std::string commitFileContent(PreparedFile& prepared);
void abandonFileContent(PreparedFile& prepared);

// Writes every byte to standard output, or returns the reason why not.
std::string writeStandardOutput(std::span<const std::uint8_t> bytes);

}  // namespace cellpack
