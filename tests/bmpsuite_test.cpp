// SPDX-License-Identifier: MIT
// The public BMP suite in ../shared/bmpsuite, when it is there: good files
// load, files of the same picture agree, bad files never do harm, and the
// questionable files are read or refused as the README lists them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "decode/bmp/bmp_decoder.h"

namespace cellpack {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = CELLPACK_BMPSUITE_DIR;

#define SKIP_WITHOUT_SUITE()                                                     \
    if (!fs::is_directory(kSuite)) GTEST_SKIP() << "no BMP suite at " << kSuite; \
    static_assert(true)

std::vector<fs::path> filesIn(const char* folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSuite / folder))
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Result<DecodedSheet> load(const char* folder, const char* name) {
    return loadBmpFile((kSuite / folder / name).string().c_str());
}

// Each pixel replaced by the number of its colour in order of first
// appearance: two images split into the same colour classes at the same
// places exactly when their partitions are equal.
std::vector<std::int32_t> partitionOf(const Bitmap& bitmap) {
    std::map<Colour, std::int32_t> classes;
    std::vector<std::int32_t> partition;
    for (Colour colour : bitmap.pixels)
        partition.push_back(
            classes.emplace(colour, static_cast<std::int32_t>(classes.size())).first->second);
    return partition;
}

bool wellFormed(const Result<DecodedSheet>& result) {
    const Bitmap& b = result->bitmap;
    if (b.width <= 0 || b.height <= 0) return false;
    if (b.pixels.size() != static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height))
        return false;
    return std::none_of(b.pixels.begin(), b.pixels.end(), [](Colour c) { return c >> 24 != 0; });
}

TEST(BmpSuite, EveryGoodFileLoads) {
    SKIP_WITHOUT_SUITE();
    const std::vector<fs::path> files = filesIn("g");
    EXPECT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const Result<DecodedSheet> result = loadBmpFile(file.string().c_str());
        EXPECT_TRUE(result.ok()) << file.filename() << ": " << result.error();
        EXPECT_TRUE(wellFormed(result)) << file.filename();
    }
}

struct SamePicture {
    const char* referenceFolder;
    const char* reference;
    const char* folder;  // of the others
    std::vector<const char*> others;
};

// Files that show one picture in different encodings. The q/ files are
// questionable ones that this reader reads exactly; the 32-bit files with an
// alpha channel show a picture of their own. (pal4gs and pal8gs use a grey
// palette that is not the same picture as pal4 and pal8.)
const std::vector<SamePicture> kSamePictures = {
    {"g", "pal1.bmp", "g", {"pal1bg.bmp", "pal1wb.bmp"}},
    {"g", "pal4.bmp", "g", {"pal4rle.bmp"}},
    {"g",
     "pal8.bmp",
     "g",
     {"pal8-0.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp", "pal8v5.bmp"}},
    {"g", "rgb16.bmp", "g", {"rgb16bfdef.bmp"}},
    {"g", "rgb16-565.bmp", "g", {"rgb16-565pal.bmp"}},
    {"g", "rgb24.bmp", "g", {"rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp"}},
    {"g",
     "pal8.bmp",
     "q",
     {"pal8offs.bmp", "pal8os2-hs.bmp", "pal8os2-sz.bmp", "pal8os2sp.bmp", "pal8os2v2-16.bmp",
      "pal8os2v2-40sz.bmp", "pal8os2v2-sz.bmp", "pal8os2v2.bmp", "pal8oversizepal.bmp"}},
    {"g", "rgb16.bmp", "q", {"rgb16faketrns.bmp", "rgba16-5551.bmp"}},
    {"g",
     "rgb24.bmp",
     "q",
     {"rgb24largepal.bmp", "rgb24lprof.bmp", "rgb24prof.bmp", "rgb24prof2.bmp", "rgb32-xbgr.bmp",
      "rgb32fakealpha.bmp", "rgb32h52.bmp", "rgb32-111110.bmp"}},
    {"q",
     "rgba32-1.bmp",
     "q",
     {"rgba32-2.bmp", "rgba32-1010102.bmp", "rgba32-81284.bmp", "rgba32abf.bmp", "rgba32h56.bmp"}},
};

TEST(BmpSuite, FilesOfOnePictureSplitIntoTheSameColourClasses) {
    SKIP_WITHOUT_SUITE();
    for (const SamePicture& group : kSamePictures) {
        const Result<DecodedSheet> reference = load(group.referenceFolder, group.reference);
        ASSERT_TRUE(reference.ok()) << group.reference << ": " << reference.error();
        const std::vector<std::int32_t> expected = partitionOf(reference->bitmap);
        for (const char* name : group.others) {
            const Result<DecodedSheet> other = load(group.folder, name);
            ASSERT_TRUE(other.ok()) << name << ": " << other.error();
            EXPECT_EQ(other->bitmap.width, reference->bitmap.width) << name;
            EXPECT_EQ(other->bitmap.height, reference->bitmap.height) << name;
            EXPECT_TRUE(partitionOf(other->bitmap) == expected)
                << name << " does not split like " << group.reference;
        }
    }
}

// Every bad file is refused with a message or read harmlessly; those whose
// damage lies in the pixels or the layout must be refused.
TEST(BmpSuite, BadFilesAreRefusedOrReadHarmlessly) {
    SKIP_WITHOUT_SUITE();
    const std::vector<std::string> mustRefuse = {
        "badbitcount.bmp",  "badheadersize.bmp", "badplanes.bmp",  "badrle.bmp",    "badrle4.bmp",
        "badrle4bis.bmp",   "badrle4ter.bmp",    "badrlebis.bmp",  "badrleter.bmp", "badwidth.bmp",
        "pal8badindex.bmp", "reallybig.bmp",     "rletopdown.bmp", "shortfile.bmp"};
    for (const fs::path& file : filesIn("b")) {
        const Result<DecodedSheet> result = loadBmpFile(file.string().c_str());
        const std::string name = file.filename().string();
        if (result.ok()) {
            EXPECT_TRUE(wellFormed(result)) << name;
            EXPECT_EQ(std::count(mustRefuse.begin(), mustRefuse.end(), name), 0) << name;
        } else {
            EXPECT_FALSE(result.error().empty()) << name;
        }
    }
}

// What the README says of the questionable files.
struct Questionable {
    const char* name;
    const char* refusal;  // nullptr: read
};

const std::vector<Questionable> kQuestionable = {
    {"pal1huffmsb.bmp", "unsupported compression 3 (Huffman 1D)"},
    {"pal1p1.bmp", nullptr},
    {"pal2.bmp", nullptr},
    {"pal2color.bmp", nullptr},
    {"pal4rlecut.bmp", nullptr},
    {"pal4rletrns.bmp", nullptr},
    {"pal8offs.bmp", nullptr},
    {"pal8os2-hs.bmp", nullptr},
    {"pal8os2-sz.bmp", nullptr},
    {"pal8os2sp.bmp", nullptr},
    {"pal8os2v2-16.bmp", nullptr},
    {"pal8os2v2-40sz.bmp", nullptr},
    {"pal8os2v2-sz.bmp", nullptr},
    {"pal8os2v2.bmp", nullptr},
    {"pal8oversizepal.bmp", nullptr},
    {"pal8rlecut.bmp", nullptr},
    {"pal8rletrns.bmp", nullptr},
    {"rgb16-231.bmp", nullptr},
    {"rgb16-3103.bmp", nullptr},
    {"rgb16faketrns.bmp", nullptr},
    {"rgb24jpeg.bmp", "unsupported compression 4 (JPEG)"},
    {"rgb24largepal.bmp", nullptr},
    {"rgb24lprof.bmp", nullptr},
    {"rgb24png.bmp", "unsupported compression 5 (PNG)"},
    {"rgb24prof.bmp", nullptr},
    {"rgb24prof2.bmp", nullptr},
    {"rgb24rle24.bmp", "unsupported compression 4 (RLE24)"},
    {"rgb32-111110.bmp", nullptr},
    {"rgb32-7187.bmp", nullptr},
    {"rgb32-xbgr.bmp", nullptr},
    {"rgb32fakealpha.bmp", nullptr},
    {"rgb32h52.bmp", nullptr},
    {"rgba16-1924.bmp", nullptr},
    {"rgba16-4444.bmp", nullptr},
    {"rgba16-5551.bmp", nullptr},
    {"rgba32-1.bmp", nullptr},
    {"rgba32-1010102.bmp", nullptr},
    {"rgba32-2.bmp", nullptr},
    {"rgba32-61754.bmp", nullptr},
    {"rgba32-81284.bmp", nullptr},
    {"rgba32abf.bmp", nullptr},
    {"rgba32h56.bmp", nullptr},
    {"rgba64.bmp", "64 bits per pixel are not supported"},
};

TEST(BmpSuite, QuestionableFilesAreReadOrRefusedAsListed) {
    SKIP_WITHOUT_SUITE();
    std::size_t listed = 0;
    for (const fs::path& file : filesIn("q")) {
        const std::string name = file.filename().string();
        const auto entry = std::find_if(kQuestionable.begin(), kQuestionable.end(),
                                        [&](const Questionable& q) { return name == q.name; });
        if (entry == kQuestionable.end()) {
            ADD_FAILURE() << name << " is not in the list of questionable files";
            continue;
        }
        ++listed;
        const Result<DecodedSheet> result = loadBmpFile(file.string().c_str());
        if (entry->refusal == nullptr) {
            EXPECT_TRUE(result.ok()) << name << ": " << result.error();
            EXPECT_TRUE(wellFormed(result)) << name;
        } else {
            EXPECT_EQ(result.error(), entry->refusal) << name;
        }
    }
    EXPECT_EQ(listed, kQuestionable.size());
}

// Pixels that an RLE stream skips take palette entry 0.
TEST(BmpSuite, SkippedRlePixelsTakePaletteEntryZero) {
    SKIP_WITHOUT_SUITE();
    const Result<DecodedSheet> skipped = load("q", "pal8rletrns.bmp");
    const Result<DecodedSheet> whole = load("g", "pal8rle.bmp");
    ASSERT_TRUE(skipped.ok() && whole.ok());
    // Where the two differ, the skipping file shows one colour, entry 0's.
    std::map<Colour, int> shown;
    for (std::size_t i = 0; i < whole->bitmap.pixels.size(); ++i)
        if (skipped->bitmap.pixels[i] != whole->bitmap.pixels[i])
            ++shown[skipped->bitmap.pixels[i]];
    EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace cellpack
