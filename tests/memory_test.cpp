// SPDX-License-Identifier: MIT
// Peak memory of whole cellpack runs, measured on the built binary: every
// sheet costs at most a small multiple of its pixel grid (4 bytes a pixel)
// plus what any run costs, whether it is read from a file or from a pipe,
// and a stream that never ends costs no more than a small file.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "fifo_feed.h"
#include "run_binary.h"

#if CELLPACK_HAS_PNG
#include <zlib.h>

#include "png_writer.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CELLPACK_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CELLPACK_TEST_SANITIZED 1
#endif
#endif

namespace cellpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 4096 x 4096 pixels: a 64 MiB grid, large beside what any run costs.
constexpr std::uint32_t kSide = 4096;
constexpr std::int64_t kPixels = std::int64_t{kSide} * kSide;
// The bound a x 4 x pixels + b, in KiB.
constexpr double kGridMultiple = 1.1;
constexpr std::int64_t kRunKiB = 8 * 1024;

std::int64_t boundKiB(std::int64_t pixels) {
    return static_cast<std::int64_t>(kGridMultiple * 4.0 * static_cast<double>(pixels) / 1024.0) +
           kRunKiB;
}

#if CELLPACK_HAS_PNG
void put32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes ihdrOf(std::uint32_t side, int depth, int colourType, bool interlaced) {
    Bytes ihdr;
    put32(ihdr, side);
    put32(ihdr, side);
    ihdr.insert(ihdr.end(),
                {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0,
                 static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    return ihdr;
}

// A square PNG of one colour: `pixel` is one pixel's stored bytes. An
// interlaced one stores every Adam7 pass's rows in turn.
Bytes uniformPng(std::uint32_t side, int depth, int colourType, const Bytes& pixel,
                 bool interlaced) {
    struct Pass {
        std::uint32_t left, top, columnStep, rowStep;
    };
    const std::vector<Pass> passes =
        interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<Pass>{{0, 0, 1, 1}};
    Bytes rows;
    for (const Pass& pass : passes) {
        const std::uint32_t columns = (side - pass.left + pass.columnStep - 1) / pass.columnStep;
        const std::uint32_t count = (side - pass.top + pass.rowStep - 1) / pass.rowStep;
        for (std::uint32_t r = 0; r < count; ++r) {
            rows.push_back(0);  // no filter
            for (std::uint32_t i = 0; i < columns; ++i)
                rows.insert(rows.end(), pixel.begin(), pixel.end());
        }
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes idat(size);
    compress2(idat.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 1);
    idat.resize(size);
    return assemblePng({{0, "IHDR", ihdrOf(side, depth, colourType, interlaced)},
                        {0, "IDAT", idat},
                        {0, "IEND", {}}});
}

// An 8 x 8 gray PNG without its IEND, and an empty IDAT chunk to follow it
// for ever.
PipeFeed endlessEmptyIdats() {
    std::vector<PngChunk> chunks = pngChunks(uniformPng(8, 8, 0, {0x80}, false));
    chunks.pop_back();  // IEND
    // The chunk alone, without the signature before it.
    const Bytes empty = assemblePng({{0, "IDAT", {}}});
    Bytes repeated;
    for (int k = 0; k < 4096; ++k) repeated.insert(repeated.end(), empty.begin() + 8, empty.end());
    return PipeFeed{assemblePng(chunks), repeated, kUntilReaderGoes};
}
#endif

Bytes uniformBmp32() {
    PixelTable table{static_cast<std::int32_t>(kSide), static_cast<std::int32_t>(kSide),
                     std::vector<std::uint32_t>(static_cast<std::size_t>(kPixels), 0x336699)};
    BmpOptions options;
    options.bitsPerPixel = 32;
    return encodeBmp(table, options);
}

// An 8 x 8 24-bit BMP whose pixel data starts 256 MiB in, the gap and the
// pixels all zero bytes.
PipeFeed farPixelData() {
    constexpr std::uint32_t kGap = std::uint32_t{256} << 20;
    Bytes header = encodeBmp(PixelTable{8, 8, std::vector<std::uint32_t>(64, 0)});
    header.resize(54);
    const std::uint32_t offset = 54 + kGap;
    for (int k = 0; k < 4; ++k)
        header[10 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(offset >> (8 * k));
    return PipeFeed{header, Bytes(65536, 0), kGap / 65536 + 1};
}

void put32At(Bytes& file, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        file[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

// The headers of a side x side RLE8 or RLE4 BMP with a palette of white and
// red, or of none, right before its pixel data.
Bytes rleHeaders(std::uint32_t side, bool four, bool palette) {
    BmpOptions options;
    options.bitsPerPixel = four ? 4 : 8;
    options.compression = four ? BmpCompression::Rle4 : BmpCompression::Rle8;
    Bytes file = encodeBmp(PixelTable{2, 1, {0xFFFFFF, 0x0000FF}}, options);
    file.resize(palette ? pixelDataOffset(file) : 54);
    put32At(file, 10, static_cast<std::uint32_t>(file.size()));  // pixel offset
    put32At(file, 18, side);
    put32At(file, 22, side);
    put32At(file, 46, palette ? 2 : 0);  // colours used
    return file;
}

// A 4096 x 4096 RLE BMP coded as one-pixel runs of white and red: its data
// (2 bytes a pixel) is half as large again as its pixel grid.
Bytes onePixelRuns(bool four) {
    Bytes file = rleHeaders(kSide, four, true);
    const Bytes pair = four ? Bytes{1, 0x00, 1, 0x11} : Bytes{1, 0, 1, 1};
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; x += 2)
            file.insert(file.end(), pair.begin(), pair.end());
        file.insert(file.end(), {0, static_cast<std::uint8_t>(y + 1 == kSide ? 1 : 0)});
    }
    return file;
}

// A 4096 x 4096 8-bit BMP of two colours, so a palette of two entries whose
// indexes are checked.
Bytes shortPalette8() {
    PixelTable table{static_cast<std::int32_t>(kSide), static_cast<std::int32_t>(kSide), {}};
    table.pixels.resize(static_cast<std::size_t>(kPixels));
    for (std::size_t i = 0; i < table.pixels.size(); ++i)
        table.pixels[i] = i % 3 == 0 ? 0x0000FF : 0xFFFFFF;
    BmpOptions options;
    options.bitsPerPixel = 8;
    return encodeBmp(table, options);
}

// The headers of a 16384 x 16384 RLE8 BMP, then zero bytes for ever: end of
// line codes, which go past the last row after 32 KiB.
PipeFeed endlessEndsOfLine(bool palette) {
    return PipeFeed{rleHeaders(16384, false, palette), Bytes(65536, 0), kUntilReaderGoes};
}

struct MemoryCase {
    std::string name;
    std::function<PipeFeed()> feed;  // a file's bytes are the head alone
    bool pipe;
    std::int64_t pixels;
    std::string
        refusal;  // the end of the message of a sheet that cannot be read; empty if it loads
};

std::vector<MemoryCase> memoryCases() {
    std::vector<MemoryCase> cases;
    const auto both = [&](const std::string& name, std::function<PipeFeed()> feed) {
        cases.push_back({name + " from a file", feed, false, kPixels, ""});
        cases.push_back({name + " from a pipe", feed, true, kPixels, ""});
    };
#if CELLPACK_HAS_PNG
    for (bool interlaced : {false, true}) {
        const std::string form = interlaced ? ", interlaced" : "";
        both("gray 8-bit PNG" + form, [=] {
            return PipeFeed{uniformPng(kSide, 8, 0, {0x80}, interlaced), {}, 0};
        });
        both("RGBA 16-bit PNG" + form, [=] {
            return PipeFeed{
                uniformPng(kSide, 16, 6, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x80, 0}, interlaced),
                {},
                0};
        });
    }
    cases.push_back({"8 x 8 PNG and empty IDAT chunks for ever, from a pipe", endlessEmptyIdats,
                     true, 64, "the PNG data is longer than an image of its size can use\n"});
#endif
    both("32-bit BMP", [] { return PipeFeed{uniformBmp32(), {}, 0}; });
    cases.push_back(
        {"8 x 8 BMP with its pixel data 256 MiB in, from a pipe", farPixelData, true, 64, ""});
    // Refused before a pixel is written: no more than any run costs.
    cases.push_back({"16384 x 16384 RLE8 BMP, then ends of line for ever, from a pipe",
                     [] { return endlessEndsOfLine(true); }, true, 0,
                     "RLE data goes past the last row of the image\n"});
    cases.push_back(
        {"16384 x 16384 RLE8 BMP without a palette, then zeros for ever, from a pipe",
         [] { return endlessEndsOfLine(false); }, true, 0,
         "the image has no palette, as its pixel data starts right after the headers\n"});
    both("RLE8 BMP of one-pixel runs", [] { return PipeFeed{onePixelRuns(false), {}, 0}; });
    both("RLE4 BMP of one-pixel runs", [] { return PipeFeed{onePixelRuns(true), {}, 0}; });
    both("8-bit BMP with a palette of 2", [] { return PipeFeed{shortPalette8(), {}, 0}; });
    return cases;
}

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

class PeakMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(PeakMemory, StaysWithinASmallMultipleOfThePixelGrid) {
#ifdef CELLPACK_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
    if (runningWebTools())
        GTEST_SKIP() << "memory: under node the peak is mostly node's own, and the tool's heap "
                        "only grows";
    const MemoryCase& c = GetParam();
    ScratchDir dir;
    const PipeFeed feed = c.feed();
    CommandResult run;
    if (c.pipe) {
        run = runWithPipedInput(dir, feed, CELLPACK_BINARY, {"-q", "-", dir.file("cells.bin")});
    } else {
        writeBinaryFile(dir.file("sheet"), feed.head);
        run = runProgramWith(CELLPACK_BINARY, {"-q", dir.file("sheet"), dir.file("cells.bin")},
                             RunOptions{});
    }
    if (run.peakResidentKiB < 0) GTEST_SKIP() << "this system reports no peak memory";
    ASSERT_EQ(run.signal, 0);
    if (c.refusal.empty()) {
        // The uniform sheets load, and are then refused for their grid.
        EXPECT_EQ(run.err.find("cannot load sheet"), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(run.err.ends_with(c.refusal)) << run.err;
    }
    const std::int64_t bound = boundKiB(c.pixels);
    EXPECT_LE(run.peakResidentKiB, bound);
    RecordProperty("peakKiB", std::to_string(run.peakResidentKiB));
    std::cout << "peak " << run.peakResidentKiB << " KiB (bound " << bound << " KiB): " << c.name
              << "\n";
}

std::string caseName(const ::testing::TestParamInfo<MemoryCase>& info) {
    std::string name;
    bool upper = true;
    for (char ch : info.param.name) {
        const bool alnum =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alnum) {
            upper = true;
            continue;
        }
        name.push_back(upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sheets, PeakMemory, ::testing::ValuesIn(memoryCases()), caseName);

}  // namespace
}  // namespace cellpack::testing
