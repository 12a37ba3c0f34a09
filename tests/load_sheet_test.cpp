// SPDX-License-Identifier: MIT
// loadSheet: the format comes from the first bytes, never from the name; the
// formats sheets are often saved in by mistake are named in the refusal.
#include "decode/load_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "bmp_writer.h"
#include "decode/bmp/bmp_decoder.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

struct OtherFormat {
    const char* name;  // with the article the refusal gives it
    Bytes start;       // the file's first bytes, padded out to 32 bytes
};

TEST(LoadSheet, CommonImageFormatsAreNamedWithWhatCellpackReads) {
    using namespace std::string_view_literals;
    const std::vector<OtherFormat> formats = {
        {"a GIF", bytesOf("GIF89a\x10\x00\x10\x00"sv)},
        {"a GIF", bytesOf("GIF87a"sv)},
        {"a JPEG", bytesOf("\xFF\xD8\xFF\xE0\x00\x10JFIF"sv)},
        {"a WebP", bytesOf("RIFF\x24\x00\x00\x00WEBPVP8 "sv)},
        {"a TIFF", bytesOf("II*\x00\x08\x00\x00\x00"sv)},
        {"a TIFF", bytesOf("MM\x00*\x00\x00\x00\x08"sv)},
        {"a QOI", bytesOf("qoif\x00\x00\x00\x10"sv)},
        {"an Aseprite", bytesOf("\x80\x02\x00\x00\xE0\xA5\x01\x00"sv)},
    };
    for (const OtherFormat& format : formats) {
        Bytes file = format.start;
        file.resize(32, 0);
        const Result<DecodedSheet> result = decodeSheet(file.data(), file.size());
        const std::string expected = std::string(format.name) + " file, not a sheet";
        EXPECT_EQ(result.error().rfind(expected, 0), 0u) << result.error();
        EXPECT_NE(result.error().find("reads BMP"), std::string::npos) << result.error();
        EXPECT_FALSE(result.ok()) << format.name;
    }
}

TEST(LoadSheet, AnythingElseIsRefusedAsNeitherFormat) {
    for (const Bytes& file : {bytesOf("cells\nxyz\n123"), bytesOf("B"), bytesOf("RIFF0000WAVE")}) {
        const Result<DecodedSheet> result = decodeSheet(file.data(), file.size());
        EXPECT_EQ(result.error().rfind("not a BMP", 0), 0u) << result.error();
    }
    EXPECT_EQ(decodeSheet(nullptr, 0).error(), "the file is empty");
    EXPECT_EQ(loadSheet(StreamPath::input("/dev/zero")).error().rfind("not a BMP", 0), 0u);
}

// A BMP is read by the BMP decoder whatever its name, from a file or memory.
TEST(LoadSheet, BmpIsKnownByItsSignatureNotItsName) {
    const Bytes bmp = encodeBmp(sheetFromText(workedExampleText()));
    ScratchDir dir;
    writeBinaryFile(dir.file("sheet.png"), bmp);
    const Result<DecodedSheet> fromFile = loadSheet(StreamPath::input(dir.file("sheet.png")));
    const Result<DecodedSheet> direct = decodeBmp(bmp.data(), bmp.size());
    ASSERT_TRUE(fromFile.ok()) << fromFile.error();
    EXPECT_TRUE(fromFile->bitmap.pixels == direct->bitmap.pixels);
    EXPECT_TRUE(decodeSheet(bmp.data(), bmp.size())->bitmap.pixels == direct->bitmap.pixels);
    EXPECT_EQ(loadSheet(StreamPath::input(dir.file("absent.bmp"))).error(),
              systemText(SystemFailure::FileNotFound));
}

// Fonts are known by their first bytes too. Without the font source (a
// build without FreeType, or a caller that gives none) each is refused by
// what it is; a gzip file is a font only once it is seen to hold a PCF.
TEST(LoadSheet, FontsAreKnownByTheirFirstBytes) {
    using namespace std::string_view_literals;
    const std::vector<OtherFormat> fonts = {
        {"a TrueType font", bytesOf("\x00\x01\x00\x00\x00\x0A\x00\x80"sv)},
        {"a TrueType font", bytesOf("true\x00\x0A\x00\x80"sv)},
        {"an OpenType font", bytesOf("OTTO\x00\x0A\x00\x80"sv)},
        {"a TrueType collection font", bytesOf("ttcf\x00\x01\x00\x00"sv)},
        {"a BDF font", bytesOf("STARTFONT 2.1\n"sv)},
        {"a PCF font", bytesOf("\x01"
                               "fcp\x08\x00\x00\x00"sv)},
        {"a gzip file", bytesOf("\x1F\x8B\x08\x00\x00\x00\x00\x00"sv)},
    };
    for (const OtherFormat& font : fonts) {
        Bytes file = font.start;
        file.resize(32, 0);
        EXPECT_EQ(decodeSheet(file.data(), file.size()).error(),
                  std::string(font.name) + ", and this cellpack was built without font support");
    }
}

// A PNG given to a build without PNG support is named as such.
TEST(LoadSheet, WithoutPngAPngSheetIsRefusedAsSuch) {
    if (pngBuiltIn()) GTEST_SKIP() << "built with PNG";
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    EXPECT_EQ(decodeSheet(png.data(), png.size()).error(),
              "a PNG file, and this cellpack was built without PNG support");
}

}  // namespace
}  // namespace cellpack::testing
