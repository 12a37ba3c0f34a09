// SPDX-License-Identifier: MIT
// The BMP reader: the same picture in every form decodes to the same pixels
// and gives the same cellpack run; every refusal names its reason; channel
// masks scale with rounding.
#include "decode/bmp/bmp_decoder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>
#include <variant>

#include "bmp_forms.h"
#include "bmp_writer.h"
#include "cli/run.h"
#include "fifo_feed.h"
#include "run_binary.h"
#include "sheet_text.h"

// The largest single allocation while `gTrackAllocations` is set, so a test
// can show that refusing a file costs no memory out of proportion to it.
namespace {
std::atomic<bool> gTrackAllocations{false};
std::atomic<std::size_t> gLargestAllocation{0};
}  // namespace

// GCC cannot see that these replace the global pair and warns on free().
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (gTrackAllocations.load(std::memory_order_relaxed) &&
        size > gLargestAllocation.load(std::memory_order_relaxed))
        gLargestAllocation.store(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The library's temporary buffers (std::stable_sort) take the nothrow form:
// it must come from the same malloc as the deletes above free into.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gTrackAllocations.load(std::memory_order_relaxed) &&
        size > gLargestAllocation.load(std::memory_order_relaxed))
        gLargestAllocation.store(size, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32At(Bytes& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}
void put16At(Bytes& file, std::size_t at, std::uint32_t value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Offsets of Windows header fields in the file.
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::size_t kHeaderSizeField = 14;
constexpr std::size_t kWidthField = 18;
constexpr std::size_t kHeightField = 22;
constexpr std::size_t kPlanesField = 26;
constexpr std::size_t kBitCountField = 28;
constexpr std::size_t kCompressionField = 30;
constexpr std::size_t kColoursUsedField = 46;

void expectSamePixels(const Result<DecodedSheet>& result, const PixelTable& table,
                      const std::string& form) {
    ASSERT_TRUE(result.ok()) << form << ": " << result.error();
    EXPECT_EQ(result->bitmap.width, table.width) << form;
    EXPECT_EQ(result->bitmap.height, table.height) << form;
    EXPECT_EQ(std::vector<Colour>(result->bitmap.pixels.begin(), result->bitmap.pixels.end()),
              table.pixels)
        << form;
}

// Windows has no FIFOs in the file system; the tests that need one skip.
#ifdef _WIN32
constexpr const char* kNoFifo = "Windows has no FIFOs in the file system";
#else
constexpr const char* kNoFifo = nullptr;
#endif

Result<DecodedSheet> decode(const Bytes& file) {
    return decodeBmp(file.data(), file.size());
}

// The worked example with its two greys replaced by pure colours: the same
// grid, key and drawings, so the same report and packed file.
PixelTable pureWorkedExample() {
    PixelTable table = sheetFromText(workedExampleText());
    for (std::uint32_t& colour : table.pixels) {
        if (colour == kGrey) colour = 0x00FF00;
        if (colour == kLightGrey) colour = 0xFFFF00;
    }
    return table;
}

struct Picture {
    const char* name;
    PixelTable table;
    int paletteBits;
};

std::vector<Picture> pictures() {
    return {
        {"2 colours 13 x 5", purePatternTable(13, 5, 2), 1},
        {"4 colours 7 x 6", purePatternTable(7, 6, 4), 2},
        {"8 colours 37 x 9", purePatternTable(37, 9, 8), 4},
        {"1 x 1", purePatternTable(1, 1, 1), 1},
        // Widths about the row decoders' steps of 4 and 16 pixels.
        {"8 colours 16 x 2", purePatternTable(16, 2, 8), 4},
        {"8 colours 21 x 2", purePatternTable(21, 2, 8), 4},
        {"8 colours 35 x 2", purePatternTable(35, 2, 8), 4},
        {"worked example", pureWorkedExample(), 4},
    };
}

TEST(BmpForms, EveryFormDecodesToTheSamePixels) {
    for (const Picture& picture : pictures())
        for (const BmpForm& form : readableBmpForms(picture.paletteBits))
            expectSamePixels(decode(encodeBmp(picture.table, form.options)), picture.table,
                             std::string(picture.name) + ", " + form.name);
}

// A pipe is read in steps, the headers and then the pixel data, so the table
// is large enough for its pixels to lie past the first step.
TEST(BmpForms, FileMemoryAndPipeReadTheSame) {
    if (kNoFifo != nullptr) GTEST_SKIP() << kNoFifo;
    ScratchDir dir;
    const PixelTable table = purePatternTable(301, 60, 8);
    for (const BmpForm& form : readableBmpForms(4)) {
        const Bytes file = encodeBmp(table, form.options);
        writeBinaryFile(dir.file("a.bmp"), file);
        expectSamePixels(loadBmpFile(dir.file("a.bmp").c_str()), table, form.name);
#ifndef _WIN32
        expectSamePixels(loadThroughFifo(dir, file), table, form.name + " through a pipe");
#endif
    }
}

// Rows are read from a file in bands of about 1 MiB; images of several
// bands, with rows that do not divide a band evenly, come out whole.
TEST(BmpForms, LargeFileIsReadAcrossBands) {
    ScratchDir dir;
    PixelTable table{1001, 1203, {}};
    for (std::int32_t y = 0; y < table.height; ++y)
        for (std::int32_t x = 0; x < table.width; ++x)
            table.pixels.push_back(static_cast<std::uint32_t>(x * 0x010203 + y * 0x030201) &
                                   0xFFFFFF);
    for (bool topDown : {false, true}) {
        BmpOptions options;
        options.topDown = topDown;
        writeBinaryFile(dir.file("big.bmp"), encodeBmp(table, options));
        expectSamePixels(loadBmpFile(dir.file("big.bmp").c_str()), table,
                         topDown ? "top-down" : "bottom-up");
    }
}

// 1001 x 1203 pixels of 16 colours in runs of 1 to 8 pixels, which RLE codes
// as encoded and absolute runs alike.
PixelTable largeSixteenColours() {
    PixelTable table{1001, 1203, {}};
    for (std::int32_t y = 0; y < table.height; ++y)
        for (std::int32_t x = 0; x < table.width; ++x)
            table.pixels.push_back(static_cast<std::uint32_t>((x / (1 + (x + y) % 8) + y) % 16) *
                                   0x111111u);
    return table;
}

// RLE data is read a piece at a time: streams of many pieces, with runs and
// codes across their edges and pixels left to palette entry 0, come out
// whole from memory, from a file and from a pipe.
TEST(BmpRle, LongStreamsReadTheSameFromMemoryAFileAndAPipe) {
    ScratchDir dir;
    const PixelTable table = largeSixteenColours();
    for (const BmpForm& form : readableBmpForms(4)) {
        if (form.options.compression != BmpCompression::Rle8 &&
            form.options.compression != BmpCompression::Rle4)
            continue;
        const Bytes file = encodeBmp(table, form.options);
        ASSERT_GT(file.size(), std::size_t{4} << 16) << form.name;
        expectSamePixels(decode(file), table, form.name);
        writeBinaryFile(dir.file("a.bmp"), file);
        expectSamePixels(loadBmpFile(dir.file("a.bmp").c_str()), table, form.name + " from a file");
#ifndef _WIN32
        expectSamePixels(loadThroughFifo(dir, file), table, form.name + " through a pipe");
#endif
    }
}

TEST(BmpForms, EveryFormGivesTheSameReportAndFile) {
    ScratchDir dir;
    const std::string sheet = dir.file("sheet.bmp");
    const std::string out = dir.file("cells.bin");
    const auto run = [&](const BmpOptions& options, std::string& report, Bytes& file) {
        writeBinaryFile(sheet, encodeBmp(pureWorkedExample(), options));
        std::string errors;
        Console reportConsole = Console::toString(&report);
        Console errorConsole = Console::toString(&errors);
        EXPECT_EQ(runCellpack(packPaths(sheet, out), reportConsole, errorConsole), 0) << errors;
        file = readBinaryFile(out);
        std::filesystem::remove(out);
    };
    std::string expectedReport;
    Bytes expectedFile;
    run(BmpOptions{}, expectedReport, expectedFile);
    ASSERT_EQ(expectedFile.size(), 39u);
    for (const BmpForm& form : readableBmpForms(4)) {
        std::string report;
        Bytes file;
        run(form.options, report, file);
        EXPECT_EQ(report, expectedReport) << form.name;
        EXPECT_EQ(file, expectedFile) << form.name;
    }
}

// RLE pixels that the stream leaves undefined take palette entry 0: the
// writer leaves every pixel of entry 0 to a delta, an early end of line or an
// early end of bitmap, and the picture still comes out whole.
TEST(BmpRle, UndefinedPixelsTakePaletteEntryZero) {
    PixelTable table{300, 4, {}};
    // Entry 0 (top-left) is white; row 1 is all white, so are the last
    // pixels of row 2 and a run of 280 pixels in row 3.
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 300; ++x) {
            std::uint32_t colour = 0xFFFFFF;
            if (y == 0 && x % 2 == 1) colour = 0x0000FF;
            if (y == 2 && x < 10) colour = 0xFF0000;
            if (y == 3 && (x < 5 || x >= 285)) colour = 0x00FF00;
            table.pixels.push_back(colour);
        }
    for (BmpCompression compression : {BmpCompression::Rle8, BmpCompression::Rle4}) {
        BmpOptions options;
        options.bitsPerPixel = compression == BmpCompression::Rle8 ? 8 : 4;
        options.compression = compression;
        options.rleLeaveEntryZero = true;
        expectSamePixels(decode(encodeBmp(table, options)), table, "leaving entry 0");
    }
    // A stream that is only an end of bitmap leaves every pixel undefined.
    BmpOptions options;
    options.bitsPerPixel = 8;
    options.compression = BmpCompression::Rle8;
    options.rleLeaveEntryZero = true;
    const PixelTable blank{5, 3, std::vector<std::uint32_t>(15, 0x123456)};
    const Bytes file = encodeBmp(blank, options);
    EXPECT_EQ(file.size(), pixelDataOffset(file) + 2u);
    expectSamePixels(decode(file), blank, "end of bitmap only");
}

// A run of n pixels in an RLE4 encoded run alternates the byte's two nibbles.
TEST(BmpRle, Rle4EncodedRunAlternatesNibbles) {
    PixelTable table{5, 1, {0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}};
    BmpOptions options;
    options.bitsPerPixel = 4;
    options.compression = BmpCompression::Rle4;
    Bytes file = encodeBmp(table, options);
    const std::size_t at = pixelDataOffset(file);
    file.resize(at);
    file.insert(file.end(), {0x05, 0x01, 0x00, 0x01});  // 5 pixels of 0,1,0,1,0, then the end
    expectSamePixels(decode(file), table, "RLE4 run");
}

// Pixels that a run places past the end of its row are dropped and the run's
// bytes still consumed: ImageMagick codes the padded row, so the last run of
// a row narrower than a multiple of 4 reaches into the padding.
struct ClippedRun {
    const char* name;
    BmpCompression compression;
    Bytes stream;      // of a 3 x 2 image, palette 0 white, 1 red
    PixelTable shown;  // top row first
};

TEST(BmpRle, RunsPastTheRowEndAreClipped) {
    constexpr std::uint32_t w = 0xFFFFFF;
    constexpr std::uint32_t r = 0x0000FF;
    const std::vector<ClippedRun> cases = {
        // Bottom row: an encoded run of 4; top row: 1 pixel, then an
        // absolute run of 3 (one padding byte) that shows 2, then the end.
        {"RLE8",
         BmpCompression::Rle8,
         {4, 1, 0, 0, 1, 0, 0, 3, 1, 0, 7, 0, 0, 1},
         {3, 2, {w, r, w, r, r, r}}},
        // An encoded run of 5 shows 3; an absolute run of 5 nibbles (3 bytes,
        // one padding byte) shows 2 after a pixel, the dropped ones beyond
        // the palette.
        {"RLE4",
         BmpCompression::Rle4,
         {5, 0x10, 0, 0, 1, 0, 0, 5, 0x01, 0xFF, 0xF0, 0, 0, 1},
         {3, 2, {w, w, r, r, w, r}}},
        // A run that starts at the row's end shows nothing, and a file that
        // stops there lacks only its end code.
        {"run at the row end",
         BmpCompression::Rle8,
         {3, 1, 0, 0, 3, 0, 2, 1},
         {3, 2, {w, w, w, r, r, r}}},
    };
    for (const ClippedRun& c : cases) {
        BmpOptions options;
        options.bitsPerPixel = c.compression == BmpCompression::Rle8 ? 8 : 4;
        options.compression = c.compression;
        Bytes file = encodeBmp(PixelTable{3, 2, {w, r, w, r, w, r}}, options);
        file.resize(pixelDataOffset(file));
        file.insert(file.end(), c.stream.begin(), c.stream.end());
        expectSamePixels(decode(file), c.shown, c.name);
    }
}

struct Refusal {
    const char* name;
    std::function<Bytes()> file;
    std::string message;
};

Bytes withPatch(Bytes file, const std::function<void(Bytes&)>& patch) {
    patch(file);
    return file;
}

Bytes small24() {
    return encodeBmp(purePatternTable(4, 3, 8));
}
Bytes smallPalette(int bits) {
    BmpOptions options;
    options.bitsPerPixel = bits;
    return encodeBmp(purePatternTable(4, 3, 2), options);
}

// An RLE8 file of 4 x 2 pixels (palette of 2) whose stream is `stream`.
Bytes rle8With(const Bytes& stream) {
    BmpOptions options;
    options.bitsPerPixel = 8;
    options.compression = BmpCompression::Rle8;
    Bytes file = encodeBmp(purePatternTable(4, 2, 2), options);
    file.resize(pixelDataOffset(file));
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

Bytes bitFields16(std::array<std::uint32_t, 4> masks) {
    BmpOptions options;
    options.bitsPerPixel = 16;
    options.compression = BmpCompression::BitFields;
    options.masks = masks;
    return encodeBmp(purePatternTable(4, 3, 2), options);
}

std::vector<Refusal> refusals() {
    const auto set32 = [](std::size_t at, std::uint32_t v) {
        return [=](Bytes& f) { put32At(f, at, v); };
    };
    const auto set16 = [](std::size_t at, std::uint32_t v) {
        return [=](Bytes& f) { put16At(f, at, v); };
    };
    return {
        {"wrong signature", [] { return withPatch(small24(), [](Bytes& f) { f[0] = 'P'; }); },
         "not a BMP file (no 'BM' signature)"},
        {"empty file", [] { return Bytes{}; }, "the file is empty"},
        {"shorter than a file header", [] { return Bytes{'B', 'M', 0, 0, 0, 0, 0}; },
         "file too short for a BMP header"},
        {"unknown header size", [=] { return withPatch(small24(), set32(kHeaderSizeField, 66)); },
         "unknown BMP header size 66"},
        {"file ends inside the header",
         [] {
             Bytes f = small24();
             f.resize(30);
             return f;
         },
         "file ends inside the BMP header"},
        {"planes other than 1", [=] { return withPatch(small24(), set16(kPlanesField, 3)); },
         "the planes field is 3, not 1"},
        {"64 bits per pixel", [=] { return withPatch(small24(), set16(kBitCountField, 64)); },
         "64 bits per pixel are not supported"},
        {"odd bit count", [=] { return withPatch(small24(), set16(kBitCountField, 7)); },
         "unsupported bit count 7"},
        {"embedded JPEG",
         [=] {
             return withPatch(withPatch(small24(), set16(kBitCountField, 0)),
                              set32(kCompressionField, 4));
         },
         "unsupported compression 4 (JPEG)"},
        {"embedded PNG",
         [=] {
             return withPatch(withPatch(small24(), set16(kBitCountField, 0)),
                              set32(kCompressionField, 5));
         },
         "unsupported compression 5 (PNG)"},
        {"OS/2 Huffman 1D",
         [=] {
             BmpOptions o;
             o.bitsPerPixel = 1;
             o.headerSize = 64;
             return withPatch(encodeBmp(purePatternTable(4, 3, 2), o), set32(kCompressionField, 3));
         },
         "unsupported compression 3 (Huffman 1D)"},
        {"OS/2 RLE24",
         [=] {
             BmpOptions o;
             o.headerSize = 64;
             return withPatch(encodeBmp(purePatternTable(4, 3, 2), o), set32(kCompressionField, 4));
         },
         "unsupported compression 4 (RLE24)"},
        {"CMYK", [=] { return withPatch(small24(), set32(kCompressionField, 11)); },
         "unsupported compression 11 (CMYK)"},
        {"RLE8 at 4 bits", [=] { return withPatch(smallPalette(4), set32(kCompressionField, 1)); },
         "compression 1 (RLE8) needs 8 bits per pixel, not 4"},
        {"bit fields at 24 bits", [=] { return withPatch(small24(), set32(kCompressionField, 3)); },
         "compression 3 (bit fields) needs 16 or 32 bits per pixel, not 24"},
        {"width 0", [=] { return withPatch(small24(), set32(kWidthField, 0)); },
         "image width 0 is not positive"},
        {"negative width", [=] { return withPatch(small24(), set32(kWidthField, 0xFFFFFFFB)); },
         "image width -5 is not positive"},
        {"height 0", [=] { return withPatch(small24(), set32(kHeightField, 0)); },
         "image height is 0"},
        {"wider than 65535", [=] { return withPatch(small24(), set32(kWidthField, 70000)); },
         "image of 70,000 x 3 pixels is larger than 65,535 pixels on a side"},
        {"taller than 65535 top-down",
         [=] {
             return withPatch(small24(), set32(kHeightField, static_cast<std::uint32_t>(-65536)));
         },
         "image of 4 x 65,536 pixels is larger than 65,535 pixels on a side"},
        {"more than 2^28 pixels",
         [=] {
             return withPatch(withPatch(small24(), set32(kWidthField, 20000)),
                              set32(kHeightField, 20000));
         },
         "image of 20,000 x 20,000 pixels has more than 2^28 (268,435,456) pixels"},
        {"top-down RLE",
         [] {
             BmpOptions o;
             o.bitsPerPixel = 8;
             o.compression = BmpCompression::Rle8;
             o.topDown = true;
             return encodeBmp(purePatternTable(4, 3, 2), o);
         },
         "RLE compressed images cannot be stored top-down"},
        {"palette index beyond the palette",
         [=] {
             // Indexes 0 and 1 with a palette of 1; rows are checked in stored
             // order, bottom row first.
             return withPatch(smallPalette(4), set32(kColoursUsedField, 1));
         },
         "palette index 1 at pixel (1, 2) is beyond the palette of 1 colour"},
        {"RLE palette index beyond the palette",
         [] {
             return withPatch(rle8With({2, 0, 1, 1, 0, 0, 4, 7, 0, 1}),
                              [](Bytes& f) { put32At(f, kColoursUsedField, 2); });
         },
         "palette index 7 at pixel (0, 0) is beyond the palette of 2 colours"},
        {"overlapping masks",
         [] {
             return bitFields16({0xF800, 0x0FE0, 0x001F, 0});
         },
         "the red mask 0x0000F800 and the green mask 0x00000FE0 overlap"},
        {"mask with a hole",
         [] {
             return bitFields16({0xF00F, 0x07E0, 0x0010, 0});
         },
         "the red mask 0x0000F00F is not one contiguous run of bits"},
        {"mask beyond the pixel's 16 bits",
         [] {
             return bitFields16({0xFF0000, 0xFF00, 0xFF, 0});
         },
         "the red mask 0x00FF0000 lies outside the 16 bits of a pixel"},
        {"masks all zero",
         [] {
             Bytes f = bitFields16({0xF800, 0x07E0, 0x001F, 0});
             for (std::size_t at : {54u, 58u, 62u}) put32At(f, at, 0);
             return f;
         },
         "the red, green and blue masks are all zero"},
        {"pixel offset inside the headers",
         [=] { return withPatch(small24(), set32(kPixelOffsetField, 20)); },
         "pixel data offset 20 lies inside the headers, which end at byte 54"},
        {"pixel offset past the end",
         [=] { return withPatch(small24(), set32(kPixelOffsetField, 9999)); },
         "pixel data offset 9,999 lies past the end of the file (90 bytes)"},
        {"no room for a palette",
         [=] { return withPatch(smallPalette(8), set32(kPixelOffsetField, 54)); },
         "the image has no palette, as its pixel data starts right after the headers"},
        {"truncated pixel data",
         [] {
             Bytes f = small24();
             f.resize(f.size() - 20);
             return f;
         },
         // 3 rows of 12 bytes, no padding.
         "truncated pixel data: 20 of 36 bytes missing"},
        {"pixel data missing entirely",
         [] {
             Bytes f = encodeBmp(purePatternTable(2000, 1000, 2));
             f.resize(54);
             return f;
         },
         "truncated pixel data: 6,000,000 of 6,000,000 bytes missing"},
        {"the one byte of pixel data missing",
         [] {
             BmpOptions o;
             o.bitsPerPixel = 8;
             Bytes f = encodeBmp(purePatternTable(1, 1, 2), o);
             f.resize(pixelDataOffset(f));
             return f;
         },
         "truncated pixel data: 1 of 1 byte missing"},
        {"RLE rows past the image",
         [] {
             return rle8With({0, 0, 0, 0, 1, 0, 0, 1});
         },
         "RLE data goes past the last row of the image"},
        {"RLE delta past the end of its row",
         [] {
             return rle8With({3, 0, 0, 2, 2, 0, 0, 1});
         },
         "RLE delta at pixel (3, 1) moves past the end of its row"},
        {"RLE delta past the last row",
         [] {
             return rle8With({0, 2, 0, 3, 0, 1});
         },
         "RLE data goes past the last row of the image"},
        {"RLE stream cut short",
         [] {
             return rle8With({4, 0, 0, 0, 2, 1});
         },
         "RLE data ends before its end-of-bitmap code (the file may be truncated)"},
        {"RLE absolute run cut short",
         [] {
             return rle8With({0, 4, 1, 1});
         },
         "RLE data ends inside an absolute run (the file may be truncated)"},
        {"RLE image far larger than its data",
         [=] {
             return withPatch(withPatch(rle8With({0, 1}), set32(kWidthField, 16384)),
                              set32(kHeightField, 16384));
         },
         "RLE image of 16,384 x 16,384 pixels is far larger than its 2 bytes of compressed data "
         "can "
         "describe"},
        {"RLE image far larger than its one byte",
         [=] {
             return withPatch(withPatch(rle8With({0}), set32(kWidthField, 16384)),
                              set32(kHeightField, 16384));
         },
         "RLE image of 16,384 x 16,384 pixels is far larger than its 1 byte of compressed data "
         "can describe"},
    };
}

TEST(BmpRefusals, EachNamesItsReason) {
    for (const Refusal& refusal : refusals()) {
        const Bytes file = refusal.file();
        gLargestAllocation = 0;
        gTrackAllocations = true;
        const Result<DecodedSheet> result = decode(file);
        gTrackAllocations = false;
        EXPECT_EQ(result.error(), refusal.message) << refusal.name;
        EXPECT_FALSE(result.ok()) << refusal.name;
        // A refusal never costs much more memory than the file's own size
        // (the messages and the header window aside).
        EXPECT_LE(gLargestAllocation.load(), file.size() + 8192) << refusal.name;
    }
}

TEST(BmpRefusals, LoadReportsAMissingFileAndAFolder) {
    ScratchDir dir;
    EXPECT_EQ(loadBmpFile(dir.file("absent.bmp").c_str()).error(),
              systemText(SystemFailure::FileNotFound));
    EXPECT_EQ(loadBmpFile(dir.path().string().c_str()).error(),
              systemText(SystemFailure::IsFolder));
}

// A sheet read from a pipe or a device has no size to check against, so the
// reader takes no more of it than its headers say the image can use: an
// endless stream of junk after a valid image, or an endless device, costs
// no more memory than the image itself and never keeps the run waiting.
TEST(BmpRefusals, EndlessStreamsAreReadOnlyAsFarAsTheImageNeeds) {
#ifdef _WIN32
    GTEST_SKIP() << kNoFifo << ", nor an endless device such as /dev/zero";
#else
    ScratchDir dir;
    const PixelTable table = purePatternTable(7, 5, 8);
    constexpr std::size_t kJunk = std::size_t{64} << 20;
    gLargestAllocation = 0;
    gTrackAllocations = true;
    const Result<DecodedSheet> fromPipe = loadThroughFifo(dir, encodeBmp(table), kJunk);
    gTrackAllocations = false;
    expectSamePixels(fromPipe, table, "a sheet from a pipe, junk after it");
    EXPECT_LT(gLargestAllocation.load(), kJunk / 4);

    EXPECT_EQ(loadBmpFile("/dev/zero").error(), "not a BMP file (no 'BM' signature)");
#endif
}

// The headers of a 16384 x 16384 image of `bits` bits a pixel, with a palette
// of `colours` entries (white, red) right before the pixel data.
Bytes largeHeaders(int bits, BmpCompression compression, std::uint32_t colours) {
    BmpOptions options;
    options.bitsPerPixel = bits;
    options.compression = compression;
    Bytes file = encodeBmp(purePatternTable(2, 1, 2), options);
    file.resize(54 + 4 * colours);
    put32At(file, kPixelOffsetField, static_cast<std::uint32_t>(file.size()));
    put32At(file, kWidthField, 16384);
    put32At(file, kHeightField, 16384);
    put32At(file, kColoursUsedField, colours);
    return file;
}

// A stream is refused for what its headers and palette show before any of
// its pixel data is read, and RLE data at its first wrong code, so a pipe
// that runs on after them is read no further than a little past that point,
// however large the image: each head here is followed by 64 MiB of one byte.
struct EndlessStream {
    const char* name;
    Bytes head;
    std::uint8_t tail;
    std::string message;
};

TEST(BmpRefusals, StreamsAreRefusedAsSoonAsTheyAreKnownWrong) {
    if (kNoFifo != nullptr) GTEST_SKIP() << kNoFifo;
    const std::vector<EndlessStream> cases = {
        {"RLE8, end-of-line codes past the last row", largeHeaders(8, BmpCompression::Rle8, 2), 0,
         "RLE data goes past the last row of the image"},
        {"RLE8, a run of an index beyond the palette", largeHeaders(8, BmpCompression::Rle8, 2),
         0x5A, "palette index 90 at pixel (0, 16383) is beyond the palette of 2 colours"},
        {"RLE8 without a palette", largeHeaders(8, BmpCompression::Rle8, 0), 0,
         "the image has no palette, as its pixel data starts right after the headers"},
        {"RLE4 without a palette", largeHeaders(4, BmpCompression::Rle4, 0), 0,
         "the image has no palette, as its pixel data starts right after the headers"},
        {"8-bit without a palette", largeHeaders(8, BmpCompression::None, 0), 0,
         "the image has no palette, as its pixel data starts right after the headers"},
    };
    ScratchDir dir;
    for (const EndlessStream& c : cases) {
        const PipeFeed feed{c.head, Bytes(65536, c.tail), 1024};
        Result<DecodedSheet> result = fail("not read");
        gLargestAllocation = 0;
        gTrackAllocations = true;
        readThroughFifo(dir, feed,
                        [&](const std::string& fifo) { result = loadBmpFile(fifo.c_str()); });
        gTrackAllocations = false;
        EXPECT_EQ(result.error(), c.message) << c.name;
        EXPECT_LT(gLargestAllocation.load(), std::size_t{1} << 20) << c.name;
    }
}

// An uncompressed image from a pipe is decoded band by band as the pipe
// delivers it, so its size is only known as its rows come: wherever a pipe
// ends, it must give what the file of the same bytes gives, the same
// refusal or the same pixels.
TEST(BmpRefusals, PipeCutShortGivesWhatTheFileGives) {
    if (kNoFifo != nullptr) GTEST_SKIP() << kNoFifo;
    ScratchDir dir;
    PixelTable large{1001, 1203, {}};
    for (std::int32_t i = 0; i < 1001 * 1203; ++i)
        large.pixels.push_back(static_cast<std::uint32_t>(i) * 0x030507u & 0xFFFFFF);
    const PixelTable small = purePatternTable(37, 9, 8);
    BmpOptions wide;
    wide.bitsPerPixel = 32;
    BmpOptions fullPalette;
    fullPalette.bitsPerPixel = 8;
    fullPalette.fullPalette = true;
    BmpOptions shortPalette;  // its indexes are checked in a pass of their own
    shortPalette.bitsPerPixel = 8;
    BmpOptions rle;
    rle.bitsPerPixel = 8;
    rle.compression = BmpCompression::Rle8;
    BmpOptions rle4Gaps;
    rle4Gaps.bitsPerPixel = 4;
    rle4Gaps.compression = BmpCompression::Rle4;
    rle4Gaps.rleLeaveEntryZero = true;
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"24-bit, several bands", encodeBmp(large)},
        {"32-bit", encodeBmp(small, wide)},
        {"8-bit, full palette", encodeBmp(small, fullPalette)},
        {"8-bit, short palette", encodeBmp(small, shortPalette)},
        {"RLE8", encodeBmp(small, rle)},
        {"RLE8, many pieces", encodeBmp(largeSixteenColours(), rle)},
        {"RLE4, many pieces, entry 0 left out", encodeBmp(largeSixteenColours(), rle4Gaps)},
        {"RLE8 without a palette",
         withPatch(encodeBmp(small, rle), [](Bytes& f) { put32At(f, kPixelOffsetField, 54); })},
    };
    for (const auto& [name, file] : files) {
        const std::size_t pixels = pixelDataOffset(file);
        for (std::size_t cut :
             {std::size_t{30}, std::size_t{70}, pixels - 1, pixels, pixels + 1,
              pixels + (std::size_t{1} << 20) + 7, file.size() / 2, file.size() - 1, file.size()}) {
            if (cut > file.size()) continue;
            const Bytes start(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            const Result<DecodedSheet> fromFile = decode(start);
            const Result<DecodedSheet> fromPipe = loadThroughFifo(dir, start);
            const std::string where = name + ", cut at " + std::to_string(cut);
            ASSERT_EQ(fromPipe.ok(), fromFile.ok()) << where << ": " << fromFile.error();
            if (fromFile.ok())
                EXPECT_TRUE(fromPipe->bitmap.pixels == fromFile->bitmap.pixels) << where;
            else
                EXPECT_EQ(fromPipe.error(), fromFile.error()) << where;
        }
    }
}

// An RLE stream runs to the end of the file, but no image needs more of it
// than a few bytes per pixel: a small RLE image at the start of a huge
// (here sparse) file is read without holding the rest of the file.
TEST(BmpRefusals, RleImageInAHugeFileReadsOnlyWhatTheImageCanUse) {
    ScratchDir dir;
    const PixelTable table = purePatternTable(37, 9, 8);
    BmpOptions options;
    options.bitsPerPixel = 8;
    options.compression = BmpCompression::Rle8;
    writeBinaryFile(dir.file("huge.bmp"), encodeBmp(table, options));
    constexpr std::size_t kFileSize = std::size_t{256} << 20;
    std::filesystem::resize_file(dir.file("huge.bmp"), kFileSize);
    gLargestAllocation = 0;
    gTrackAllocations = true;
    const Result<DecodedSheet> result = loadBmpFile(dir.file("huge.bmp").c_str());
    gTrackAllocations = false;
    expectSamePixels(result, table, "RLE8 followed by 256 MiB of zeros");
    EXPECT_LT(gLargestAllocation.load(), std::size_t{1} << 20);
}

// Header fields that only describe the file are not trusted.
TEST(BmpRefusals, DescriptiveFieldsCauseNoRefusal) {
    const PixelTable table = purePatternTable(5, 3, 8);  // rows of 15 bytes and 1 of padding
    Bytes file = encodeBmp(table);
    put32At(file, 2, 0xFFFFFFF0);   // file size
    put32At(file, 34, 12345678);    // image size
    put32At(file, 38, 0xFFFFFFFF);  // resolution
    put32At(file, 50, 99);          // colours important
    expectSamePixels(decode(file), table, "lying descriptive fields");
    // The last row's padding may be missing.
    file.resize(file.size() - 1);
    expectSamePixels(decode(file), table, "last row unpadded");
}

// Palettes: longer than the depth can index is read up to what it can; a
// short one is fine while every index stays inside it.
TEST(BmpPalette, LongAndShortPalettes) {
    const PixelTable table = purePatternTable(6, 2, 2);
    BmpOptions options;
    options.bitsPerPixel = 1;
    Bytes file = encodeBmp(table, options);
    put32At(file, kColoursUsedField, 300);  // 300 entries claimed, 2 stored, then pixels
    expectSamePixels(decode(file), table, "colour count of 300 at 1 bit");
    const PixelTable one{3, 2, std::vector<std::uint32_t>(6, 0x00FF00)};
    expectSamePixels(decode(encodeBmp(one, options)), one, "palette of one entry");
}

Bytes rawPixelFile(int bits, std::array<std::uint32_t, 4> masks,
                   const std::vector<std::uint32_t>& raw) {
    BmpOptions options;
    options.bitsPerPixel = bits;
    options.compression = BmpCompression::BitFields;
    options.masks = masks;
    const auto width = static_cast<std::int32_t>(raw.size());
    Bytes file =
        encodeBmp(PixelTable{width, 1, std::vector<std::uint32_t>(raw.size(), 0)}, options);
    std::size_t at = pixelDataOffset(file);
    for (std::uint32_t value : raw) {
        if (bits == 16)
            put16At(file, at, value);
        else
            put32At(file, at, value);
        at += static_cast<std::size_t>(bits / 8);
    }
    return file;
}

// Each channel is scaled to 8 bits as value * 255 / (2^width - 1), rounded
// to the nearest integer; channels wider than 8 bits may merge values.
TEST(BmpMasks, ChannelsScaleWithRounding) {
    // 5-6-5: red, green, blue.
    const Bytes file16 = rawPixelFile(
        16, {0xF800, 0x07E0, 0x001F, 0},
        {1u << 11 | 1u << 5 | 1u, 16u << 11 | 32u << 5 | 30u, 31u << 11 | 63u << 5 | 31u});
    const Result<DecodedSheet> r16 = decode(file16);
    ASSERT_TRUE(r16.ok()) << r16.error();
    // red 1 -> 8.2 -> 8, green 1 -> 4.05 -> 4, blue 1 -> 8
    EXPECT_EQ(r16->bitmap.pixels[0], 0x080408u);
    // red 16 -> 131.6 -> 132, green 32 -> 129.5 -> 130, blue 30 -> 246.8 -> 247
    EXPECT_EQ(r16->bitmap.pixels[1], 0xF78284u);
    EXPECT_EQ(r16->bitmap.pixels[2], 0xFFFFFFu);

    // 3-bit red, 10-bit green, 12-bit blue (bits 0-2, 3-12, 13-24).
    const std::array<std::uint32_t, 4> masks{0x7, 0x1FF8, 0x1FFE000, 0};
    const Result<DecodedSheet> r32 = decode(rawPixelFile(
        32, masks,
        {3u | 2u << 3 | 2048u << 13, 3u << 3 | 2049u << 13, 6u | 1023u << 3 | 4095u << 13}));
    ASSERT_TRUE(r32.ok()) << r32.error();
    // red 3 -> 109.3 -> 109; green 2 -> 0.499 -> 0; blue 2048 -> 127.5 -> 128
    EXPECT_EQ(r32->bitmap.pixels[0], 0x80006Du);
    // green 3 -> 0.748 -> 1; blue 2049 -> 127.6 -> 128, merged with 2048
    EXPECT_EQ(r32->bitmap.pixels[1], 0x800100u);
    // red 6 -> 218.6 -> 219
    EXPECT_EQ(r32->bitmap.pixels[2], 0xFFFFDBu);
}

TEST(BmpMasks, WideChannelsAndUnusedBits) {
    // A 20-bit red channel is scaled without a table; alpha and unused bits
    // never reach the colour.
    const Result<DecodedSheet> wide = decode(rawPixelFile(
        32, {0xFFFFF000, 0x00000F00, 0x000000FF, 0}, {0x80000000u | 0x500u | 0x7Fu, 0x00001FFFu}));
    ASSERT_TRUE(wide.ok()) << wide.error();
    // red 0x80000 of 0xFFFFF -> 127.5001 -> 128; green 5 of 15 -> 85; blue 0x7F
    EXPECT_EQ(wide->bitmap.pixels[0], 0x7F5580u);
    // red 1 -> 0; green 15 -> 255; blue 0xFF
    EXPECT_EQ(wide->bitmap.pixels[1], 0xFFFF00u);
}

// Alpha is never decoded, but a file whose alpha holds both transparent and
// opaque pixels is flagged, so the user learns that transparency was lost.
struct AlphaCase {
    const char* name;
    int bits;
    std::uint32_t headerSize;
    BmpCompression compression;
    std::array<std::uint32_t, 4> masks;
    std::vector<std::uint32_t> raw;  // the stored pixel values
    bool ignoredAlpha;
};

void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << c.name;
}

class BmpAlpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(BmpAlpha, MixedAlphaIsFlagged) {
    const AlphaCase& c = GetParam();
    BmpOptions options;
    options.bitsPerPixel = c.bits;
    options.headerSize = c.headerSize;
    options.compression = c.compression;
    options.masks = c.masks;
    const auto width = static_cast<std::int32_t>(c.raw.size());
    Bytes file =
        encodeBmp(PixelTable{width, 1, std::vector<std::uint32_t>(c.raw.size(), 0)}, options);
    std::size_t at = pixelDataOffset(file);
    for (std::uint32_t value : c.raw) {
        if (c.bits == 16)
            put16At(file, at, value);
        else
            put32At(file, at, value);
        at += static_cast<std::size_t>(c.bits / 8);
    }
    const Result<DecodedSheet> result = decode(file);
    ASSERT_TRUE(result.ok()) << result.error();
    const std::size_t flagged = c.ignoredAlpha ? 1 : 0;
    ASSERT_EQ(result->warnings.size(), flagged);
    if (c.ignoredAlpha) {
        EXPECT_TRUE(std::holds_alternative<IgnoredAlpha>(result->warnings[0]));
    }
}

constexpr std::array<std::uint32_t, 4> kArgb{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr std::array<std::uint32_t, 4> kRgbOnly{0xFF0000, 0xFF00, 0xFF, 0};
constexpr std::array<std::uint32_t, 4> kArgb4444{0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr std::array<std::uint32_t, 4> kNoMasks{};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Forms, BmpAlpha,
    ::testing::Values(
        AlphaCase{"Plain32FourthByteMixed", 32, 40, BmpCompression::None, kNoMasks,
                  {0xFF123456, 0x00123456}, true},
        AlphaCase{"Plain32FourthByteAllSet", 32, 40, BmpCompression::None, kNoMasks,
                  {0xA5123456, 0xA5000000}, false},
        AlphaCase{"Plain32FourthByteAllZero", 32, 40, BmpCompression::None, kNoMasks,
                  {0x00123456, 0x00FFFFFF}, false},
        AlphaCase{"V4AlphaMaskMixed", 32, 108, BmpCompression::BitFields, kArgb,
                  {0x80FFFFFF, 0x00FFFFFF}, true},
        AlphaCase{"V4AlphaMaskOpaque", 32, 108, BmpCompression::BitFields, kArgb,
                  {0x80FFFFFF, 0xFFFFFFFF}, false},
        // Bits that no mask names are unused, not alpha.
        AlphaCase{"BitFieldsUnusedTopByte", 32, 40, BmpCompression::BitFields, kRgbOnly,
                  {0xFF123456, 0x00123456}, false},
        AlphaCase{"AlphaBitFieldsAfter40ByteHeader", 32, 40, BmpCompression::AlphaBitFields,
                  kArgb, {0x00000000, 0x01000000}, true},
        AlphaCase{"AlphaBitFieldsAfter52ByteHeader", 32, 52, BmpCompression::AlphaBitFields,
                  kArgb, {0x00000000, 0x01000000}, true},
        AlphaCase{"Argb4444In56ByteHeader", 16, 56, BmpCompression::BitFields, kArgb4444,
                  {0x0FFF, 0xFFFF}, true},
        AlphaCase{"Rgb555TopBitIsNotAlpha", 16, 40, BmpCompression::None, kNoMasks,
                  {0x8000, 0x0000}, false}),
    [](const ::testing::TestParamInfo<AlphaCase>& p) { return std::string(p.param.name); });
// clang-format on

}  // namespace
}  // namespace cellpack::testing
