// SPDX-License-Identifier: MIT
// The two-step replacement: nothing at the target changes until the commit,
// and a preparation that is not committed leaves no trace.
#include "platform/safe_replace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bmp_writer.h"
#include "run_binary.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

// Exercises platform::PreparedReplacement on real files in a scratch folder. Each test prepares
// new bytes for a path, then commits, abandons or drops the preparation, and checks the target's
// content and the number of folder entries. The two contents differ in length as well as in bytes,
// so a partial overwrite cannot pass for either.
const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew = {'n', 'e', 'w', '!'};

std::int32_t entryCount(const fs::path& folder) {
    std::int32_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

// The fixture shares its name with the class under test, so the tests must write
// platform::PreparedReplacement to reach the latter.
class PreparedReplacement : public ::testing::Test {
protected:
    void SetUp() override { writeBinaryFile(target, kOld); }
    // Must be declared before target, whose initializer calls it: members are initialized in order
    // of declaration.
    ScratchDir dir;
    std::string target = dir.file("out.bin");
};

TEST_F(PreparedReplacement, TargetKeepsOldContentUntilCommit) {
    platform::PreparedReplacement prepared;
    ASSERT_TRUE(prepared.prepare(target.c_str(), kNew).ok());
    EXPECT_EQ(readBinaryFile(target), kOld);
    EXPECT_EQ(entryCount(dir.path()), 2);  // the target and the finished temporary file
    ASSERT_TRUE(prepared.commit().ok());
    EXPECT_EQ(readBinaryFile(target), kNew);
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST_F(PreparedReplacement, AbandonedOrDroppedPreparationLeavesNoTrace) {
    {
        // The inner block ends this object's life before the folder is counted below, so its
        // destructor must have removed the temporary file by then.
        platform::PreparedReplacement dropped;
        ASSERT_TRUE(dropped.prepare(target.c_str(), kNew).ok());
    }
    platform::PreparedReplacement abandoned;
    ASSERT_TRUE(abandoned.prepare(target.c_str(), kNew).ok());
    abandoned.abandon();
    EXPECT_EQ(readBinaryFile(target), kOld);
    EXPECT_EQ(entryCount(dir.path()), 1);
    // A commit after abandon() has to fail and leave the old bytes in place.
    EXPECT_FALSE(abandoned.commit().ok());
    EXPECT_EQ(readBinaryFile(target), kOld);
}

TEST_F(PreparedReplacement, FailedPreparationNamesTheReasonAndCreatesNothing) {
    platform::PreparedReplacement prepared;
    EXPECT_EQ(prepared.prepare(dir.file("missing/out.bin").c_str(), kNew).error(),
              systemText(SystemFailure::PathNotFound));
    EXPECT_EQ(prepared.prepare(dir.path().string().c_str(), kNew).error(),
              systemText(SystemFailure::IsFolder));
    // The one entry is the target from SetUp, so neither failed call left a file.
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST_F(PreparedReplacement, DeviceIsWrittenOnlyAtCommit) {
#ifdef _WIN32
    const char* const fullDevice = "Z:\\dev\\full";  // Linux's /dev/full, as Wine shows it
#else
    const char* const fullDevice = "/dev/full";
#endif
    // Opening alone writes no data, so this probe succeeds even on a device that is full.
    if (!std::ofstream(fullDevice).is_open()) GTEST_SKIP() << "no always-full device here";
    platform::PreparedReplacement prepared;
    // Preparing succeeds although no byte can be stored there; the disk-full error may surface
    // only from commit().
    ASSERT_TRUE(prepared.prepare(fullDevice, kNew).ok());
    EXPECT_EQ(prepared.commit().error(), systemText(SystemFailure::DiskFull));
}

}  // namespace
}  // namespace cellpack::testing
