// SPDX-License-Identifier: MIT
// PngSuite in ../shared/pngsuite, when it is there: every file but the
// corrupted x* ones loads, the files its README names as one picture decode
// to the same pixels, and every x* file is refused with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "decode/load_sheet.h"

namespace cellpack {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = CELLPACK_PNGSUITE_DIR;

// GTEST_SKIP returns from the function it stands in, so this has to be a macro expanded in the
// test body; a helper function would only leave itself. The closing static_assert takes the
// semicolon written after the call.
#define SKIP_WITHOUT_SUITE()                                                    \
    if (!fs::is_directory(kSuite)) GTEST_SKIP() << "no PngSuite at " << kSuite; \
    static_assert(true)

std::vector<std::string> suiteFiles() {
    std::vector<std::string> names;
    // The iterator throws when the directory cannot be opened, so each test runs
    // SKIP_WITHOUT_SUITE before anything that gets here.
    for (const fs::directory_entry& entry : fs::directory_iterator(kSuite))
        if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of failures the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

Result<DecodedSheet> load(const std::string& name) {
    return loadSheet(StreamPath::input((kSuite / name).string()));
}

bool corrupted(const std::string& name) {
    return name[0] == 'x';
}

TEST(PngSuite, EveryFileButTheCorruptedOnesLoads) {
    SKIP_WITHOUT_SUITE();
    std::size_t loaded = 0;
    for (const std::string& name : suiteFiles()) {
        if (corrupted(name)) continue;
        const Result<DecodedSheet> result = load(name);
        // An assertion that ends the test, because the lines below read the bitmap, which a failed
        // load does not have.
        ASSERT_TRUE(result.ok()) << name << ": " << result.error();
        const Bitmap& b = result->bitmap;
        EXPECT_EQ(b.pixels.size(),
                  static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height))
            << name;
        EXPECT_EQ(std::count(b.pixels.begin(), b.pixels.end(), kOutsideImage), 0) << name;
        ++loaded;
    }
    // The loop passes trivially over an empty or half-filled directory, so at least 151 loads are
    // required.
    EXPECT_GT(loaded, 150u);
}

TEST(PngSuite, EveryCorruptedFileIsRefusedWithAMessage) {
    SKIP_WITHOUT_SUITE();
    std::size_t refused = 0;
    for (const std::string& name : suiteFiles()) {
        if (!corrupted(name)) continue;
        const Result<DecodedSheet> result = load(name);
        EXPECT_FALSE(result.ok()) << name;
        EXPECT_FALSE(result.error().empty()) << name;
        // EXPECT_FALSE lets the loop go on after a failure, so only real refusals are counted
        // towards the minimum below.
        if (!result.ok()) ++refused;
    }
    EXPECT_GT(refused, 10u);
}

// The suite's README: the same picture plain and interlaced, at 16 and 8
// bits, under other ancillary chunks, over many IDAT chunks, with its
// transparent colour over different RGB.
std::vector<std::vector<std::string>> samePictureGroups() {
    // Names stand without their extension, and the first of each group is the reference the others
    // are compared with.
    std::vector<std::vector<std::string>> groups = {
        {"basn0g08", "ps1n0g08", "ps2n0g08"},
        {"basn0g16", "oi1n0g16", "oi2n0g16", "oi4n0g16", "oi9n0g16"},
        {"basn2c16", "oi1n2c16", "oi2n2c16", "oi4n2c16", "oi9n2c16", "pp0n2c16", "ps1n2c16",
         "ps2n2c16", "z00n2c08", "z03n2c08", "z06n2c08", "z09n2c08"},
        {"basn3p04", "ch1n3p04"},
        {"basn3p08", "ch2n3p08"},
        {"cs5n2c08", "cs5n3p08"},
        {"cs8n2c08", "cs8n3p08"},
        {"basn4a08", "bgai4a08", "bgbn4a08"},
        {"basn4a16", "bgai4a16", "bggn4a16"},
        {"basn6a08", "bgan6a08", "bgwn6a08"},
        {"basn6a16", "bgan6a16", "bgyn6a16"},
        {"cm0n0g04", "cm7n0g04", "cm9n0g04", "ct0n0g04", "ct1n0g04", "ctzn0g04"},
        {"tbbn2c16", "tbgn2c16", "tbrn2c08"},
        {"tbbn3p08", "tbgn3p08", "tbwn3p08", "tbyn3p08", "tp1n3p08"},
    };
    // Every interlaced file and its plain twin.
    for (const std::string& name : suiteFiles()) {
        const bool basic = name.rfind("basi", 0) == 0;
        // The size test comes before name[3] is read. For example, s01i3p01.png matches here and
        // basi0g01.png matches the line above.
        const bool size = name[0] == 's' && name.size() > 3 && name[3] == 'i';
        if (!basic && !size) continue;
        std::string twin = name.substr(0, name.size() - 4);
        // The interlace letter is at index 3 in both kinds of name: basi0g01 becomes basn0g01, and
        // s01i3p01 becomes s01n3p01.
        twin[3] = 'n';
        groups.push_back({name.substr(0, name.size() - 4), twin});
    }
    return groups;
}

TEST(PngSuite, FilesOfOnePictureDecodeToTheSamePixels) {
    SKIP_WITHOUT_SUITE();
    for (const std::vector<std::string>& group : samePictureGroups()) {
        const Result<DecodedSheet> reference = load(group[0] + ".png");
        ASSERT_TRUE(reference.ok()) << group[0] << ": " << reference.error();
        for (std::size_t k = 1; k < group.size(); ++k) {
            const Result<DecodedSheet> other = load(group[k] + ".png");
            ASSERT_TRUE(other.ok()) << group[k] << ": " << other.error();
            // The sizes are compared apart from the pixels, since a 2 x 8 and a 4 x 4 picture can
            // hold equal pixel vectors.
            EXPECT_EQ(other->bitmap.width, reference->bitmap.width) << group[k];
            EXPECT_EQ(other->bitmap.height, reference->bitmap.height) << group[k];
            // Comparing inside EXPECT_TRUE keeps a mismatch to the two names, where EXPECT_EQ
            // would print pixel values too.
            EXPECT_TRUE(other->bitmap.pixels == reference->bitmap.pixels)
                << group[k] << " differs from " << group[0];
        }
    }
}

}  // namespace
}  // namespace cellpack
