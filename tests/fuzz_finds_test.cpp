// SPDX-License-Identifier: MIT
// The inputs that once crashed or hung a fuzz target (tests/fuzz_finds/,
// one folder per target), run through the built tools: read through a
// pipe, each gives what it gives read from its file, and neither run
// crashes. ctest also runs each target's own entry function on them
// (fuzz/CMakeLists.txt); this covers what only a pipe shows, such as the
// PNG whose size check read a pipe past the window libpng was reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "fifo_feed.h"
#include "run_binary.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

struct Find {
    fs::path file;
    std::string tool;
    std::string output;  // what the tool writes, named so that it reads the input
};

std::vector<Find> allFinds() {
    std::vector<Find> finds;
    for (const auto& folder : fs::directory_iterator(CELLPACK_FUZZ_FINDS_DIR)) {
        if (!folder.is_directory()) continue;
        // Packed cell files are cellunpack's input; every other target reads sheets.
        const bool packed = folder.path().filename() == "fuzz_cellfile";
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.is_regular_file())
                finds.push_back({entry.path(), packed ? CELLUNPACK_BINARY : CELLPACK_BINARY,
                                 packed ? "sheet.bmp" : "cells.bin"});
    }
    return finds;
}

TEST(FuzzFinds, EachGivesTheSameThroughAPipeAsFromItsFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#endif
    const std::vector<Find> finds = allFinds();
    ASSERT_FALSE(finds.empty());
    for (const Find& find : finds) {
        const std::string name =
            find.file.parent_path().filename().string() + "/" + find.file.filename().string();
        ScratchDir fileDir;
        RunOptions fromFile;
        fromFile.stdinPath = find.file.string();
        fromFile.timeoutSeconds = 60;
        const CommandResult file =
            runProgramWith(find.tool, {"-q", "-", fileDir.file(find.output)}, fromFile);
        ScratchDir pipeDir;
        RunOptions fromPipe;
        fromPipe.timeoutSeconds = 60;
        const CommandResult pipe =
            runWithPipedInput(pipeDir, PipeFeed{readBinaryFile(find.file.string()), {}, 0},
                              find.tool, {"-q", "-", pipeDir.file(find.output)}, fromPipe);
        EXPECT_EQ(file.signal, 0) << name;
        EXPECT_EQ(pipe.signal, 0) << name;
        EXPECT_EQ(pipe.exitStatus, file.exitStatus) << name;
        EXPECT_EQ(pipe.err, file.err) << name;
        EXPECT_EQ(fs::exists(pipeDir.file(find.output)), fs::exists(fileDir.file(find.output)))
            << name;
        if (fs::exists(fileDir.file(find.output))) {
            EXPECT_EQ(readBinaryFile(pipeDir.file(find.output)),
                      readBinaryFile(fileDir.file(find.output)))
                << name;
        }
    }
}

}  // namespace
}  // namespace cellpack::testing
