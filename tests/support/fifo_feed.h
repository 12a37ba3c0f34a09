// SPDX-License-Identifier: MIT
// Reading a sheet the way a pipe is read, for the decoders' tests and the
// runs of the built tools: a FIFO whose writer, a thread of the test, sends
// the bytes as a pipe would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/stream_path.h"
#include "decode/bmp/bmp_decoder.h"
#include "decode/load_sheet.h"
#include "run_binary.h"

namespace cellpack::testing {

using SheetLoader = Result<DecodedSheet> (*)(const char* path);

// loadSheet for a path, as a SheetLoader.
inline Result<DecodedSheet> loadSheetAt(const char* path) {
    return loadSheet(StreamPath::input(path));
}

// What a FIFO's writer sends: `head`, then `tail` again and again, `repeats`
// times or, with kUntilReaderGoes, until the reader has gone. The writer
// stops early once the reader has gone.
struct PipeFeed {
    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> tail;
    std::size_t repeats = 0;
};
inline constexpr std::size_t kUntilReaderGoes = SIZE_MAX;

// Calls `read` with the path of a FIFO (in `dir`) that a thread feeds with
// `feed`, and waits for the writer. False when there are no FIFOs here.
bool readThroughFifo(const ScratchDir& dir, const PipeFeed& feed,
                     const std::function<void(const std::string& fifo)>& read);

// Loads `file` with `load` through a FIFO whose writer sends `junk` more
// bytes after it and stops once the reader has gone.
Result<DecodedSheet> loadThroughFifo(const ScratchDir& dir, const std::vector<std::uint8_t>& file,
                                     std::size_t junk = 0, SheetLoader load = loadBmpFile);

// Runs `program` with `args` (and `options`), its standard input a FIFO fed
// with `feed`.
CommandResult runWithPipedInput(const ScratchDir& dir, const PipeFeed& feed,
                                const std::string& program, const std::vector<std::string>& args,
                                RunOptions options = {});

}  // namespace cellpack::testing
