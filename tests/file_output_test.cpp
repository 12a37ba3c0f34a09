// The two-step replacement: nothing at the target changes until the commit,
// and a preparation that is not committed leaves no trace.
#include "output/file_output.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bmp_writer.h"
#include "run_binary.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

// Runs prepareFileContent, commitFileContent and abandonFileContent on a scratch folder that
// starts with one file, the target. The tests on regular files judge a step by two things, the
// bytes at the target and the number of entries in the folder, so a leftover temporary file shows
// as a count above one.
const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew = {'n', 'e', 'w', '!'};

std::int32_t entryCount(const fs::path& folder) {
    std::int32_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

class PreparedReplacement : public ::testing::Test {
protected:
    void SetUp() override { writeBinaryFile(target, kOld); }
    ScratchDir dir;
    // Declared after dir, because its initialiser calls dir.file and members are initialised in
    // order of declaration.
    std::string target = dir.file("out.bin");
};

TEST_F(PreparedReplacement, TargetKeepsOldContentUntilCommit) {
    PreparedFile prepared;
    ASSERT_EQ(prepareFileContent(target.c_str(), kNew, prepared), "");
    EXPECT_EQ(readBinaryFile(target), kOld);
    EXPECT_EQ(entryCount(dir.path()), 2);  // the target and the finished temporary file
    ASSERT_EQ(commitFileContent(prepared), "");
    EXPECT_EQ(readBinaryFile(target), kNew);
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST_F(PreparedReplacement, AbandonedOrDroppedPreparationLeavesNoTrace) {
    {
        // Goes out of scope with neither a commit nor an abandon, so its destructor alone has to
        // remove the temporary file.
        PreparedFile dropped;
        ASSERT_EQ(prepareFileContent(target.c_str(), kNew, dropped), "");
    }
    PreparedFile abandoned;
    ASSERT_EQ(prepareFileContent(target.c_str(), kNew, abandoned), "");
    abandonFileContent(abandoned);
    EXPECT_EQ(readBinaryFile(target), kOld);
    EXPECT_EQ(entryCount(dir.path()), 1);
    // An abandoned preparation must refuse a later commit; the target is read again to show that
    // the refusal changed nothing.
    EXPECT_NE(commitFileContent(abandoned), "");
    EXPECT_EQ(readBinaryFile(target), kOld);
}

TEST_F(PreparedReplacement, FailedPreparationNamesTheReasonAndCreatesNothing) {
    PreparedFile prepared;
    EXPECT_EQ(prepareFileContent(dir.file("missing/out.bin").c_str(), kNew, prepared),
              "No such file or directory");
    EXPECT_EQ(prepareFileContent(dir.path().c_str(), kNew, prepared), "Is a directory");
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST_F(PreparedReplacement, DeviceIsWrittenOnlyAtCommit) {
    PreparedFile prepared;
    // /dev/full can be opened but fails writes with ENOSPC, so an empty result here shows that
    // preparing wrote nothing.
    ASSERT_EQ(prepareFileContent("/dev/full", kNew, prepared), "");
    EXPECT_EQ(commitFileContent(prepared), "No space left on device");
}

}  // namespace
}  // namespace cellpack::testing
