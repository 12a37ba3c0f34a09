// SPDX-License-Identifier: MIT
// The PNG reader: the same sheet in every colour type, depth and interlace
// gives the same pixels, report and file as its BMP; the transparency and
// 16-bit rules; every refusal names its reason; warnings come back.
#include "decode/png/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <variant>

#include "decode/load_sheet.h"
#include "decode/png/png_colours.h"
#include "fifo_feed.h"
#include "manual_lines.h"
#include "png_writer.h"
#include "run_binary.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The worked example's characters in colours a form can store exactly.
enum class Inks { BlackWhite, FourGreys, SixteenGreys, Colours };

std::uint32_t inkOf(char c, Inks inks) {
    const std::string order = ".3210-?";
    const std::size_t k = order.find(c);
    static const std::uint32_t kFour[] = {0xFFFFFF, 0x000000, 0x555555, 0xAAAAAA,
                                          0xAAAAAA, 0x555555, 0x000000};
    static const std::uint32_t kSixteen[] = {0xFFFFFF, 0x000000, 0x444444, 0x888888,
                                             0xCCCCCC, 0x111111, 0x222222};
    switch (inks) {
        case Inks::BlackWhite:
            return c == '.' ? 0xFFFFFF : 0x000000;
        case Inks::FourGreys:
            return kFour[k];
        case Inks::SixteenGreys:
            return kSixteen[k];
        case Inks::Colours:
            break;
    }
    return colourOfChar(c);
}

PixelTable workedExampleIn(Inks inks) {
    PixelTable table;
    const std::vector<std::string> rows = workedExampleText();
    table.height = static_cast<std::int32_t>(rows.size());
    table.width = static_cast<std::int32_t>(rows[0].size());
    for (const std::string& row : rows)
        for (char c : row) table.pixels.push_back(inkOf(c, inks));
    return table;
}

struct PngForm {
    const char* name;
    PngColourType type;
    int depth;
    Inks inks;
};

const PngForm kForms[] = {
    {"gray1", PngColourType::Gray, 1, Inks::BlackWhite},
    {"gray2", PngColourType::Gray, 2, Inks::FourGreys},
    {"gray4", PngColourType::Gray, 4, Inks::SixteenGreys},
    {"gray8", PngColourType::Gray, 8, Inks::SixteenGreys},
    {"gray16", PngColourType::Gray, 16, Inks::SixteenGreys},
    {"rgb8", PngColourType::Rgb, 8, Inks::Colours},
    {"rgb16", PngColourType::Rgb, 16, Inks::Colours},
    {"palette1", PngColourType::Palette, 1, Inks::BlackWhite},
    {"palette2", PngColourType::Palette, 2, Inks::FourGreys},
    {"palette4", PngColourType::Palette, 4, Inks::Colours},
    {"palette8", PngColourType::Palette, 8, Inks::Colours},
    {"grayAlpha8", PngColourType::GrayAlpha, 8, Inks::SixteenGreys},
    {"grayAlpha16", PngColourType::GrayAlpha, 16, Inks::SixteenGreys},
    {"rgba8", PngColourType::Rgba, 8, Inks::Colours},
    {"rgba16", PngColourType::Rgba, 16, Inks::Colours},
};

struct FormCase {
    PngForm form;
    bool interlaced;
};

std::vector<FormCase> formCases() {
    std::vector<FormCase> cases;
    for (const PngForm& form : kForms)
        for (bool interlaced : {false, true}) cases.push_back({form, interlaced});
    return cases;
}

PngOptions optionsOf(const FormCase& c) {
    PngOptions options;
    options.type = c.form.type;
    options.depth = c.form.depth;
    options.interlaced = c.interlaced;
    return options;
}

template <std::size_t N>
Bytes bytesOfText(const char (&text)[N]) {
    return Bytes(text, text + N - 1);
}

// The decoder's notes among `warnings`, in its words.
std::vector<std::string> noteTexts(const std::vector<DecoderWarning>& warnings) {
    std::vector<std::string> texts;
    for (const DecoderWarning& warning : warnings)
        if (const auto* note = std::get_if<DecoderNote>(&warning)) texts.push_back(note->text);
    return texts;
}

// The pixels of a decoded sheet; none for a file that was refused.
std::vector<Colour> pixelsOf(const Result<DecodedSheet>& result) {
    if (!result) return {};
    return {result->bitmap.pixels.begin(), result->bitmap.pixels.end()};
}

// Packs `sheet` with the built cellpack; the sheet's name has no extension,
// so BMP and PNG runs print the same report.
struct Packed {
    CommandResult run;
    Bytes file;
};

Packed packSheet(const ScratchDir& dir, const Bytes& sheet) {
    writeBinaryFile(dir.file("sheet"), sheet);
    RunOptions options;
    options.workingDir = dir.path().string();
    Packed packed{runProgramWith(CELLPACK_BINARY, {"sheet", "cells.bin"}, options), {}};
    packed.file = readBinaryFile(dir.file("cells.bin"));
    std::filesystem::remove(dir.file("cells.bin"));
    return packed;
}

class PngForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(PngForms, SameSheetGivesThePixelsReportAndFileOfItsBmp) {
    const FormCase& c = GetParam();
    const PixelTable table = workedExampleIn(c.form.inks);
    const Bytes png = encodePng(table, optionsOf(c));
    const Result<DecodedSheet> decoded = decodePng(png.data(), png.size());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(decoded->warnings.empty());
    EXPECT_EQ(pixelsOf(decoded), table.pixels);

    ScratchDir dir;
    const Packed fromBmp = packSheet(dir, encodeBmp(table));
    const Packed fromPng = packSheet(dir, png);
    ASSERT_EQ(fromPng.run.exitStatus, 0) << fromPng.run.err;
    EXPECT_EQ(fromPng.run.err, fromBmp.run.err);
    EXPECT_EQ(fromPng.run.out, fromBmp.run.out);
    EXPECT_EQ(fromPng.file, fromBmp.file);
    if (c.form.inks == Inks::Colours) {
        EXPECT_EQ(fromPng.file, workedExampleFile());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryColourTypeAndDepth, PngForms, ::testing::ValuesIn(formCases()),
                         [](const ::testing::TestParamInfo<FormCase>& p) {
                             return std::string(p.param.form.name) +
                                    (p.param.interlaced ? "Interlaced" : "");
                         });

// A PNG of one IDAT holding `rows` (each with its filter byte) as given,
// for samples the writer does not make.
Bytes rawPng(std::uint32_t width, std::uint32_t height, int depth, int colourType,
             const Bytes& rows, const std::vector<PngChunk>& before = {}) {
    const auto be32 = [](Bytes& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    Bytes ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(),
                {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes idat(size);
    compress(idat.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    idat.resize(size);
    std::vector<PngChunk> chunks = {{0, "IHDR", ihdr}};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back({0, "IDAT", idat});
    chunks.push_back({0, "IEND", {}});
    return assemblePng(chunks);
}

// 16-bit samples become round(v * 255 / 65535), alpha included, and the
// transparency rule applies to the rounded alpha.
TEST(PngSamples, SixteenBitsRoundToEight) {
    Bytes rows;
    for (std::uint32_t y = 0; y < 256; ++y) {
        rows.push_back(0);
        for (std::uint32_t x = 0; x < 256; ++x) {
            rows.push_back(static_cast<std::uint8_t>(y));
            rows.push_back(static_cast<std::uint8_t>(x));
        }
    }
    const Bytes gray = rawPng(256, 256, 16, 0, rows);
    const Result<DecodedSheet> result = decodePng(gray.data(), gray.size());
    ASSERT_TRUE(result.ok()) << result.error();
    for (std::uint32_t v = 0; v < 65536; ++v) {
        const auto g = static_cast<std::uint32_t>(v * 255.0 / 65535.0 + 0.5);
        ASSERT_EQ(result->bitmap.pixels[v], g * 0x010101u) << v;
    }
    // Gray with alpha: alpha 128 rounds to 0, 129 to 1.
    // Gray 0x8000 under alpha 0x0080 and 0x0081, then opaque white.
    const Bytes alphaRows = {0, 0x80, 0, 0, 0x80, 0x80, 0, 0, 0x81, 0xFF, 0xFF, 0xFF, 0xFF};
    const Bytes withAlpha = rawPng(3, 1, 16, 4, alphaRows);
    const Result<DecodedSheet> alpha = decodePng(withAlpha.data(), withAlpha.size());
    ASSERT_TRUE(alpha.ok()) << alpha.error();
    EXPECT_EQ(pixelsOf(alpha), (std::vector<Colour>{kTransparent, 0xFE808080, 0x00FFFFFF}));
}

// Samples kept two a byte for the band pass read back as the values of
// the samples one a byte: from every start, odd and even, over runs that end
// inside a byte and runs long enough for sixteen at a step, by byte
// shuffles where the machine has them and by lookups.
TEST(PngSamples, HalfByteRowsGiveTheValuesOfTheirSamples) {
    constexpr std::int32_t kWidth = 53;
    Bytes samples;
    for (std::int32_t x = 0; x < kWidth; ++x)
        samples.push_back(static_cast<std::uint8_t>((x * 7 + x / 5) % 11));
    Bytes packed((kWidth + 1) / 2, 0);
    for (std::int32_t x = 0; x < kWidth; ++x)
        packed[static_cast<std::size_t>(x / 2)] |=
            static_cast<std::uint8_t>(samples[static_cast<std::size_t>(x)] << ((x & 1) * 4));
    std::uint8_t rgb[11][3] = {};
    for (int i = 0; i < 11; ++i)
        rgb[i][0] = rgb[i][1] = rgb[i][2] = static_cast<std::uint8_t>(20 * i);
    for (const bool shuffled : {true, false}) {
        png::RowFormat format;
        format.type = png::ColourType::Palette;
        png::setPaletteTable(format, rgb, 11, nullptr, 0);
        png::prepareTableLookup(format, kWidth);
        if (!shuffled) format.shuffled = false;
        std::vector<Colour> whole(kWidth);
        png::convertRow(samples.data(), kWidth, format, whole.data());
        for (std::int32_t x = 0; x < kWidth; ++x)
            for (std::int32_t count = 0; x + count <= kWidth; ++count) {
                std::vector<Colour> got(static_cast<std::size_t>(count) + 1, 0xDEADBEEF);
                png::convertHalfBytes(packed.data(), x, count, format, got.data());
                ASSERT_EQ(std::vector<Colour>(got.begin(), got.end() - 1),
                          std::vector<Colour>(whole.begin() + x, whole.begin() + x + count))
                    << "x " << x << ", " << count << " samples, shuffled " << shuffled;
                // Nothing written beyond the run.
                ASSERT_EQ(got.back(), 0xDEADBEEF) << "x " << x << ", " << count << " samples";
            }
    }
}

// Every fully transparent pixel is one colour whatever RGB it keeps; a
// partly transparent one keeps its RGB and alpha; an opaque one is the
// colour a BMP gives.
TEST(PngTransparency, AlphaZeroIsOneColourAndPartialAlphaIsItsOwn) {
    const PixelTable table{4, 1, {0x123456, 0xABCDEF, 0x00FF00, 0x00FF00}};
    for (PngColourType type : {PngColourType::Rgba, PngColourType::Palette}) {
        for (int depth : {8, 16}) {
            if (type == PngColourType::Palette && depth == 16) continue;
            PngOptions options;
            options.type = type;
            options.depth = depth;
            options.alpha = {0, 0, 128, 255};
            const Bytes png = encodePng(table, options);
            const Result<DecodedSheet> result = decodePng(png.data(), png.size());
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(pixelsOf(result),
                      (std::vector<Colour>{kTransparent, kTransparent, 0x7F00FF00, 0x0000FF00}))
                << depth;
        }
    }
}

struct TrnsCase {
    const char* name;
    PngColourType type;
    int depth;
};

TEST(PngTransparency, TrnsMakesItsColourTransparent) {
    const PixelTable table{3, 1, {0x555555, 0xAAAAAA, 0x555555}};
    for (const TrnsCase& c :
         {TrnsCase{"gray2", PngColourType::Gray, 2}, TrnsCase{"gray8", PngColourType::Gray, 8},
          TrnsCase{"gray16", PngColourType::Gray, 16}, TrnsCase{"rgb8", PngColourType::Rgb, 8},
          TrnsCase{"rgb16", PngColourType::Rgb, 16}}) {
        PngOptions options;
        options.type = c.type;
        options.depth = c.depth;
        options.hasTransparentColour = true;
        options.transparentColour = 0x555555;
        const Bytes png = encodePng(table, options);
        const Result<DecodedSheet> result = decodePng(png.data(), png.size());
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
        EXPECT_EQ(pixelsOf(result), (std::vector<Colour>{kTransparent, 0xAAAAAA, kTransparent}))
            << c.name;
    }
    // A palette's tRNS: entries 0 and 1 fully transparent over different RGB.
    PngOptions palette;
    palette.type = PngColourType::Palette;
    palette.depth = 2;
    palette.alpha = {0, 255, 0};
    const Bytes png = encodePng(PixelTable{3, 1, {0x0000FF, 0xAAAAAA, 0xFF0000}}, palette);
    const Result<DecodedSheet> result = decodePng(png.data(), png.size());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(pixelsOf(result), (std::vector<Colour>{kTransparent, 0xAAAAAA, kTransparent}));
}

// tRNS compares the stored 16-bit sample, before rounding: 0x1234 is
// transparent, 0x1235 (the same 8-bit gray) is not.
TEST(PngTransparency, SixteenBitTrnsComparesTheStoredSample) {
    const Bytes rows = {0, 0x12, 0x34, 0x12, 0x35};
    const Bytes png = rawPng(2, 1, 16, 0, rows, {{0, "tRNS", {0x12, 0x34}}});
    const Result<DecodedSheet> result = decodePng(png.data(), png.size());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(pixelsOf(result), (std::vector<Colour>{kTransparent, 0x121212}));
}

// A sprite sheet drawn on a transparent background, code 0 transparent in
// the key, with editors' leftover RGB under the transparent pixels, packs as
// the BMP that shows every transparent pixel in one colour.
TEST(PngTransparency, TransparentBackgroundSheetPacksLikeItsOpaqueTwin) {
    PixelTable png = sheetFromText(workedExampleText());
    PixelTable bmp = png;
    PngOptions options;
    options.type = PngColourType::Rgba;
    std::uint32_t leftover = 0x010203;
    for (std::size_t i = 0; i < png.pixels.size(); ++i) {
        const bool transparent = png.pixels[i] == kWhite;
        options.alpha.push_back(transparent ? 0 : 255);
        if (transparent) {
            png.pixels[i] = (leftover = leftover * 2654435761u) & 0xFFFFFF;
            bmp.pixels[i] = 0x00FFFF;  // a colour the sheet does not use otherwise
        }
    }
    ScratchDir dir;
    const Packed fromPng = packSheet(dir, encodePng(png, options));
    const Packed fromBmp = packSheet(dir, encodeBmp(bmp));
    ASSERT_EQ(fromPng.run.exitStatus, 0) << fromPng.run.err;
    EXPECT_EQ(fromPng.run.out, fromBmp.run.out);
    EXPECT_EQ(fromPng.file, workedExampleFile());
}

// --- Damaged and invalid files ---------------------------------------------

Bytes smallPalettePng() {
    PngOptions options;
    options.type = PngColourType::Palette;
    options.depth = 8;
    options.alpha = {0, 255, 255, 255};
    return encodePng(PixelTable{2, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0x00FF00}}, options);
}

// The file with the CRC of its first `type` chunk changed.
Bytes withBadCrc(Bytes file, const std::string& type) {
    for (const PngChunk& chunk : pngChunks(file))
        if (chunk.type == type) file[chunk.offset + 8 + chunk.data.size()] ^= 0x55;
    return file;
}

Bytes withChunks(const Bytes& file, const std::function<void(std::vector<PngChunk>&)>& change) {
    std::vector<PngChunk> chunks = pngChunks(file);
    change(chunks);
    return assemblePng(chunks);
}

Bytes withIhdrByte(const Bytes& file, std::size_t at, std::uint8_t value) {
    return withChunks(file, [&](std::vector<PngChunk>& chunks) { chunks[0].data[at] = value; });
}

struct PngRefusal {
    const char* name;
    std::function<Bytes()> file;
    std::string message;  // the whole message, or its start when it ends in "..."
};

std::vector<PngRefusal> pngRefusals() {
    return {
        {"truncated in the image data",
         [] {
             Bytes f = encodePng(workedExampleIn(Inks::Colours));
             for (const PngChunk& chunk : pngChunks(f))
                 if (chunk.type == "IDAT") f.resize(chunk.offset + 8 + chunk.data.size() / 2);
             return f;
         },
         "the file ends inside the PNG data (it may be truncated)"},
        {"no IEND",
         [] {
             return withChunks(smallPalettePng(), [](std::vector<PngChunk>& c) { c.pop_back(); });
         },
         "the file ends before its IEND chunk (it may be truncated)"},
        {"bad CRC in IHDR", [] { return withBadCrc(smallPalettePng(), "IHDR"); },
         "invalid PNG file: IHDR: CRC error"},
        {"bad CRC in PLTE", [] { return withBadCrc(smallPalettePng(), "PLTE"); },
         "invalid PNG file: PLTE: CRC error"},
        {"bad CRC in tRNS", [] { return withBadCrc(smallPalettePng(), "tRNS"); },
         "damaged tRNS chunk, so the transparency is unknown: tRNS: CRC error"},
        {"bad CRC in IDAT", [] { return withBadCrc(smallPalettePng(), "IDAT"); },
         "invalid PNG file: IDAT: CRC error"},
        {"bit depth 3", [] { return withIhdrByte(smallPalettePng(), 8, 3); },
         "invalid PNG file: Invalid IHDR data (Invalid bit depth in IHDR)"},
        {"colour type 5", [] { return withIhdrByte(smallPalettePng(), 9, 5); },
         "invalid PNG file: Invalid IHDR data (Invalid color type in IHDR)"},
        {"missing PLTE",
         [] {
             return withChunks(smallPalettePng(), [](std::vector<PngChunk>& c) {
                 std::erase_if(c, [](const PngChunk& k) {
                     return k.type != "IHDR" && k.type != "IDAT" && k.type != "IEND";
                 });
             });
         },
         "invalid PNG file: IDAT: Missing PLTE before IDAT"},
        {"palette index beyond the palette",
         [] {
             // Three colours, the palette cut to two entries.
             return withChunks(smallPalettePng(), [](std::vector<PngChunk>& c) {
                 for (PngChunk& k : c)
                     if (k.type == "PLTE") k.data.resize(6);
                 std::erase_if(c, [](const PngChunk& k) { return k.type == "tRNS"; });
             });
         },
         "palette index 2 at pixel (0, 1) is beyond the palette of 2 colours"},
        {"index beyond the palette, in a row of many samples",
         [] {
             // A row of 40 samples: sixteen at a time, and 8 left over.
             PixelTable table{40, 3, std::vector<std::uint32_t>(120, 0x0000FF)};
             table.pixels[7] = 0x00FF00;
             table.pixels[40 + 21] = 0xFF0000;
             table.pixels[80 + 37] = 0xFF0000;
             PngOptions options;
             options.type = PngColourType::Palette;
             return withChunks(encodePng(table, options), [](std::vector<PngChunk>& c) {
                 for (PngChunk& k : c)
                     if (k.type == "PLTE") k.data.resize(6);
             });
         },
         "palette index 2 at pixel (21, 1) is beyond the palette of 2 colours"},
        {"interlaced, index beyond the palette in a late pass",
         [] {
             // Index 2 at (5, 1), in the last Adam7 pass, and at (4, 4), in
             // the third: the refusal names the first in the image.
             PixelTable table{8, 8, std::vector<std::uint32_t>(64, 0x0000FF)};
             table.pixels[7] = 0x00FF00;
             table.pixels[1 * 8 + 5] = 0xFF0000;
             table.pixels[4 * 8 + 4] = 0xFF0000;
             PngOptions options;
             options.type = PngColourType::Palette;
             options.interlaced = true;
             return withChunks(encodePng(table, options), [](std::vector<PngChunk>& c) {
                 for (PngChunk& k : c)
                     if (k.type == "PLTE") k.data.resize(6);
             });
         },
         "palette index 2 at pixel (5, 1) is beyond the palette of 2 colours"},
        {"wider than 65,535", [] { return rawPng(70000, 1, 8, 0, Bytes(70001, 0)); },
         "image of 70,000 x 1 pixels is larger than 65,535 pixels on a side"},
        {"more than 2^28 pixels", [] { return rawPng(20000, 20000, 1, 0, Bytes(1, 0)); },
         "image of 20,000 x 20,000 pixels has more than 2^28 (268,435,456) pixels"},
        {"far larger than its data", [] { return rawPng(16000, 16000, 8, 6, Bytes(1, 0)); },
         "PNG image of 16,000 x 16,000 pixels is far larger than the 25 bytes of data after its "
         "header can describe"},
        {"cut one byte into its data",
         [] {
             // The signature, IHDR and the length and type of IDAT: 41 bytes.
             Bytes file = rawPng(16000, 16000, 8, 6, Bytes(1, 0));
             file.resize(42);
             return file;
         },
         "PNG image of 16,000 x 16,000 pixels is far larger than the 1 byte of data after its "
         "header can describe"},
    };
}

TEST(PngRefusals, EachNamesItsReason) {
    for (const PngRefusal& refusal : pngRefusals()) {
        const Bytes file = refusal.file();
        const Result<DecodedSheet> result = decodeSheet(file.data(), file.size());
        EXPECT_EQ(result.error(), refusal.message) << refusal.name;
        EXPECT_FALSE(result.ok()) << refusal.name;
    }
}

TEST(PngRefusals, RunFailsWithOneLineAndLeavesTheOutputAlone) {
    ScratchDir dir;
    const Bytes old = {1, 2, 3};
    writeBinaryFile(dir.file("cells.bin"), old);
    writeBinaryFile(dir.file("sheet.png"), withBadCrc(smallPalettePng(), "IDAT"));
    RunOptions options;
    options.workingDir = dir.path().string();
    const CommandResult run = runProgramWith(CELLPACK_BINARY, {"sheet.png", "cells.bin"}, options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "cellpack: cannot load sheet 'sheet.png': invalid PNG file: IDAT: CRC error\n");
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), old);
}

// --- Chunks that play no part in the pixels -------------------------------

Bytes withChunkBeforeIdat(const Bytes& file, const PngChunk& extra) {
    return withChunks(
        file, [&](std::vector<PngChunk>& chunks) { chunks.insert(chunks.begin() + 1, extra); });
}

// A damaged text chunk is skipped with a warning; a huge compressed text or
// ICC profile chunk is skipped unread and costs nothing.
TEST(PngChunks, MetadataIsSkippedAndItsDamageWarned) {
    const Bytes plain = smallPalettePng();
    const std::vector<Colour> pixels = pixelsOf(decodePng(plain.data(), plain.size()));
    Bytes text = withChunkBeforeIdat(plain, {0, "tEXt", bytesOfText("Title\0sheet")});
    text = withBadCrc(text, "tEXt");
    const Result<DecodedSheet> damaged = decodePng(text.data(), text.size());
    ASSERT_TRUE(damaged.ok()) << damaged.error();
    EXPECT_EQ(pixelsOf(damaged), pixels);
    EXPECT_EQ(noteTexts(damaged->warnings), std::vector<std::string>{"libpng: tEXt: CRC error"});

    for (const char* type : {"zTXt", "iCCP", "eXIf"}) {
        const Bytes huge =
            withChunkBeforeIdat(plain, {0, type, Bytes(std::size_t{24} << 20, 0x41)});
        const Result<DecodedSheet> result = decodePng(huge.data(), huge.size());
        ASSERT_TRUE(result.ok()) << type << ": " << result.error();
        EXPECT_EQ(pixelsOf(result), pixels) << type;
        EXPECT_EQ(noteTexts(result->warnings), std::vector<std::string>{}) << type;
    }

    ScratchDir dir;
    // A gamma chunk changes nothing and is not warned about.
    const Bytes withGamma = withChunkBeforeIdat(encodePng(workedExampleIn(Inks::Colours)),
                                                {0, "gAMA", {0, 0, 0xB1, 0x8F}});
    writeBinaryFile(
        dir.file("sheet.png"),
        withBadCrc(withChunkBeforeIdat(withGamma, {0, "tEXt", bytesOfText("a\0b")}), "tEXt"));
    RunOptions options;
    options.workingDir = dir.path().string();
    const CommandResult run = runProgramWith(CELLPACK_BINARY, {"sheet.png", "cells.bin"}, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "cellpack: warning: 'sheet.png': libpng: tEXt: CRC error\n" +
                           workedExampleWarning("sheet.png"));
    EXPECT_EQ(lineNotInManual("cellpack", run.err), "");
    EXPECT_EQ(readBinaryFile(dir.file("cells.bin")), workedExampleFile());
}

// Windows has no FIFOs in the file system; the pipe cases skip there.
#ifdef _WIN32
constexpr const char* kNoFifo = "Windows has no FIFOs in the file system";
#else
constexpr const char* kNoFifo = nullptr;
#endif

// A PNG is read from a pipe as from a file, however much follows its IEND.
TEST(PngSources, FileMemoryAndPipeReadTheSame) {
    PngOptions options;
    options.type = PngColourType::Rgb;
    PixelTable table{300, 200, {}};
    for (std::int32_t i = 0; i < 300 * 200; ++i)
        table.pixels.push_back((static_cast<std::uint32_t>(i) * 0x030507u) & 0xFFFFFF);
    const Bytes png = encodePng(table, options);
    ScratchDir dir;
    writeBinaryFile(dir.file("a.png"), png);
    EXPECT_EQ(pixelsOf(loadSheet(StreamPath::input(dir.file("a.png")))), table.pixels);
    if (kNoFifo != nullptr) GTEST_SKIP() << kNoFifo;
    EXPECT_EQ(pixelsOf(loadThroughFifo(dir, png, std::size_t{1} << 20, loadSheetAt)), table.pixels);
}

// A pipe is read on before the grid is allocated, as far as the size check
// needs (here past the first read window, about 68 MB of rows need 66 KB
// of data), and the PNG still reads on from where libpng stopped.
TEST(PngSources, LargeImageThroughAPipe) {
    if (kNoFifo != nullptr) GTEST_SKIP() << kNoFifo;
    constexpr std::uint32_t kWidth = 4200, kHeight = 4200;
    Bytes rows;
    rows.reserve(std::size_t{kHeight} * (4 * kWidth + 1));
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        rows.push_back(0);
        for (std::uint32_t x = 0; x < kWidth; ++x)
            rows.insert(rows.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                     static_cast<std::uint8_t>(x ^ y), 255});
    }
    const Bytes png = rawPng(kWidth, kHeight, 8, 6, rows);
    ScratchDir dir;
    const Result<DecodedSheet> result = loadThroughFifo(dir, png, 0, loadSheetAt);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(pixelAt(result->bitmap, 4199, 4199), colourOf(4199 & 0xFF, 4199 & 0xFF, 0, 255));
    EXPECT_EQ(pixelAt(result->bitmap, 300, 7), colourOf(300 & 0xFF, 7, (300 ^ 7) & 0xFF, 255));
}

// Tables of at most 16 entries are looked up sixteen samples at a time by
// byte shuffles where the machine has them, larger ones two samples a lookup
// in images of 2^20 pixels or more; an odd width leaves one pixel for the
// single lookup.
TEST(PngSources, LargePaletteAndGrayImagesKeepEveryPixel) {
    for (const std::uint32_t levels : {4u, 200u}) {
        PixelTable table{1025, 1024, {}};
        for (std::uint32_t i = 0; i < 1025u * 1024u; ++i)
            table.pixels.push_back(((i * 2654435761u) >> 24) % levels * 255 / (levels - 1) *
                                   0x010101u);
        const std::vector<PngForm> forms =
            levels == 4
                ? std::vector<PngForm>{{"palette8", PngColourType::Palette, 8, Inks::Colours},
                                       {"gray2", PngColourType::Gray, 2, Inks::FourGreys}}
                : std::vector<PngForm>{{"palette8", PngColourType::Palette, 8, Inks::Colours},
                                       {"gray8", PngColourType::Gray, 8, Inks::Colours}};
        for (const PngForm& form : forms) {
            PngOptions options;
            options.type = form.type;
            options.depth = form.depth;
            const Bytes png = encodePng(table, options);
            const Result<DecodedSheet> result = decodePng(png.data(), png.size());
            const std::string name = std::string(form.name) + ", " + std::to_string(levels);
            ASSERT_TRUE(result.ok()) << name << ": " << result.error();
            EXPECT_TRUE(pixelsOf(result) == table.pixels) << name;
        }
    }
}

// examples/sprites.png: drawn on a transparent background with code 0
// transparent in the key, each frame packs whole at its full size.
TEST(PngExamples, SpriteSheetPacksEveryFrameWhole) {
    const std::string path = std::string(CELLPACK_EXAMPLES_DIR) + "/sprites.png";
    const Result<DecodedSheet> sheet = loadSheet(StreamPath::input(path));
    ASSERT_TRUE(sheet.ok()) << sheet.error();
    EXPECT_EQ(pixelAt(sheet->bitmap, sheet->bitmap.width - 1, 4), kTransparent);  // code 0
    ScratchDir dir;
    const CommandResult run = runProgram(CELLPACK_BINARY, {path, dir.file("sprites.bin")});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const Bytes packed = readBinaryFile(dir.file("sprites.bin"));
    ASSERT_EQ(packed.size(), 4u + 8u * (4u + 16u * 4u));
    EXPECT_EQ(packed[1], 8);   // cells
    EXPECT_EQ(packed[2], 16);  // max width
    EXPECT_EQ(packed[3], 16);  // max height
}

}  // namespace
}  // namespace cellpack::testing
