// SPDX-License-Identifier: MIT
// Built in place of the font tests when font support is left out
// (CELLPACK_FONTS=OFF): the font tests report themselves skipped, and a
// font given as SHEET is still recognised and refused by name.
#include <gtest/gtest.h>

#include <string>

#include "bmp_writer.h"
#include "decode/load_sheet.h"
#include "run_binary.h"

namespace cellpack::testing {
namespace {

TEST(FontSheet, NeedsFontSupport) {
    GTEST_SKIP() << "built with CELLPACK_FONTS=OFF: the font tests are not built";
}

TEST(FontRuns, AFontIsRefusedByName) {
    const std::string font = std::string(CELLPACK_TEST_FONTS_DIR) + "/tiny.ttf";
    ScratchDir dir;
    const CommandResult run = runProgram(CELLPACK_BINARY, {"--size=10", font, dir.file("out.bin")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "cellpack: cannot load sheet '" + font +
                           "': a TrueType font, and this cellpack was built without font "
                           "support\n");
    EXPECT_EQ(fontFormatsBuiltIn(), "");
}

}  // namespace
}  // namespace cellpack::testing
