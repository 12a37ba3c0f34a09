// SPDX-License-Identifier: MIT
// The annotated picture's font: the committed sheet is what its generator
// draws from the glyph tables, and the committed packed bytes that the
// program is built with are what cellpack makes of that sheet.
#include <gtest/gtest.h>

#include <string>

#include "bmp_writer.h"
#include "run_binary.h"

namespace cellpack::testing {
namespace {

const std::string kFontDir = CELLPACK_FONT_DIR;

TEST(AnnotationFont, GeneratorDrawsTheCommittedSheet) {
    ScratchDir scratch;
    const std::string sheet = scratch.file("font.bmp");
    const CommandResult run = runProgram(MAKE_FONT_SHEET_BINARY, {sheet});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readBinaryFile(sheet), readBinaryFile(kFontDir + "/font.bmp"))
        << "the glyph tables changed: rebuild font.bmp and font.bin as make_font_sheet.cpp says";
}

TEST(AnnotationFont, CellpackPacksTheSheetIntoTheCommittedBytes) {
    ScratchDir scratch;
    const std::string packed = scratch.file("font.bin");
    const CommandResult run = runProgram(CELLPACK_BINARY, {"-q", kFontDir + "/font.bmp", packed});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readBinaryFile(packed), readBinaryFile(kFontDir + "/font.bin"))
        << "cellpack packs font.bmp differently: rebuild font.bin as make_font_sheet.cpp says";
}

}  // namespace
}  // namespace cellpack::testing
