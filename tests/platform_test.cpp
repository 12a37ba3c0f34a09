// SPDX-License-Identifier: MIT
// The platform layer's file identity, on which a same-file check rests: two
// names lead to the same file exactly when the file system says so, through
// every spelling, link or alias, and a missing file is the same as nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "bmp_writer.h"
#include "platform/file_probe.h"
#include "run_binary.h"

namespace cellpack::testing {
namespace {

namespace fs = std::filesystem;

class FileIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeBinaryFile(dir.file("a.bin"), {1, 2, 3});
        writeBinaryFile(dir.file("b.bin"), {1, 2, 3});  // equal content, another file
    }
    bool same(const std::string& x, const std::string& y) {
        return platform::sameFile(x.c_str(), y.c_str());
    }
    ScratchDir dir;
};

TEST_F(FileIdentityTest, NamesOfOneFileAreTheSameFile) {
    fs::create_directory(dir.file("sub"));
    const std::string a = dir.file("a.bin");
    EXPECT_TRUE(same(a, a));
    EXPECT_TRUE(same(a, (dir.path() / "sub" / ".." / "a.bin").string()));
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_TRUE(same(a, "a.bin"));
    fs::current_path(previous);
    fs::create_hard_link(a, dir.file("hard.bin"));
    EXPECT_TRUE(same(a, dir.file("hard.bin")));
#ifdef _WIN32
    // Windows names are case-blind and take either slash.
    EXPECT_TRUE(same(a, dir.file("A.BIN")));
    std::string forward = a;
    for (char& c : forward)
        if (c == '\\') c = '/';
    EXPECT_TRUE(same(a, forward));
#else
    fs::create_symlink(a, dir.file("link.bin"));
    EXPECT_TRUE(same(a, dir.file("link.bin")));
#endif
}

TEST_F(FileIdentityTest, OtherFilesAndMissingFilesAreNotTheSame) {
    EXPECT_FALSE(same(dir.file("a.bin"), dir.file("b.bin")));
    EXPECT_FALSE(same(dir.file("a.bin"), dir.path().string()));
    EXPECT_FALSE(same(dir.file("absent.bin"), dir.file("absent.bin")));
    EXPECT_FALSE(platform::identifyPath(dir.file("absent.bin").c_str()).known);
    // A file replaced by another under its name is another file.
    const platform::FileIdentity before = platform::identifyPath(dir.file("a.bin").c_str());
    fs::rename(dir.file("b.bin"), dir.file("a.bin"));
    EXPECT_NE(platform::identifyPath(dir.file("a.bin").c_str()), before);
}

TEST_F(FileIdentityTest, StandardInputIsTheFileItWasConnectedTo) {
    ASSERT_NE(std::freopen(dir.file("a.bin").c_str(), "rb", stdin), nullptr);
    const platform::FileIdentity input = platform::identifyStandardStream(0);
    EXPECT_TRUE(input.known);
    EXPECT_TRUE(platform::sameFile(input, platform::identifyPath(dir.file("a.bin").c_str())));
    EXPECT_FALSE(platform::sameFile(input, platform::identifyPath(dir.file("b.bin").c_str())));
}

TEST_F(FileIdentityTest, StandardInputGivesItsBytesUntranslated) {
    // CR LF, a lone CR, a Ctrl-Z (the end of a text stream on Windows) and
    // what follows it.
    const std::vector<std::uint8_t> bytes = {'B', 'M', '\r', '\n', 0x1A, '\r', 0x00, '\n', 0xFF};
    writeBinaryFile(dir.file("input.bin"), bytes);
    ASSERT_NE(std::freopen(dir.file("input.bin").c_str(), "r", stdin), nullptr);
    std::FILE* input = platform::binaryStandardInput();
    std::vector<std::uint8_t> read(32);
    read.resize(std::fread(read.data(), 1, read.size(), input));
    EXPECT_EQ(read, bytes);
}

}  // namespace
}  // namespace cellpack::testing
