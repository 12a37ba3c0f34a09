// SPDX-License-Identifier: MIT
// PNG decoding over libpng, in stages: set libpng up and read the chunks up
// to the image data, check the size against the limits and allocate the
// pixel grid, then read the rows straight into it and read on to IEND.
// For the band pass the same decode keeps each row as libpng gives it
// (one byte a pixel for a palette image) in place of the grid, and colour
// values are made from the kept rows as the pass reads them. Where the
// build has threads, the rows after the header are decoded on a thread of
// their own while the pass reads those already kept, so the pass's work
// overlaps the decode's.
//
// libpng reports an error by longjmp back to the function that called
// setjmp. The functions that call libpng (readHeader, readRows,
// readInterlacedImage) therefore hold no object with a destructor, and every
// callback catches what C++ code could throw before it returns to libpng, so
// the jump passes over nothing that needs cleaning up. The grid, the row
// buffer and the warnings live in a Decode and the sheet it fills, held in
// decodePngSource's frame or by the band reader, below the jump's target,
// and libpng's own structures are freed with the Decode. On the band
// reader's thread the whole read of the rows, setjmp and all, runs in that
// thread's own frames.
#include "decode/png/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#if CELLPACK_PNG_THREAD
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "decode/png/png_colours.h"
#include "image/byte_source.h"
#include "image/image_limits.h"
#include "image/message_text.h"
#include "image/pixel_store.h"
#include "image/sheet_rows.h"

namespace cellpack {
namespace {

using png::ColourType;
using png::RowFormat;

constexpr std::size_t kMessageSize = 256;
// Before each of libpng's warnings, so the user knows where it comes from.
constexpr std::string_view kWarningPrefix = "libpng: ";
// libpng keeps only the chunks that shape the pixels (PLTE, tRNS; the rest
// are skipped unread), all of them small: anything larger is refused.
constexpr png_alloc_size_t kChunkMallocMax = png_alloc_size_t{4} << 20;
constexpr png_uint_32 kChunkCacheMax = 128;
// Bytes asked of the source at a time.
constexpr std::uint64_t kReadWindow = 64 * 1024;
// A pipe is held in memory as it is read, so the PNG data may be no longer
// than twice the image's unpacked rows and this much for everything else.
constexpr std::uint64_t kStreamAllowance = std::uint64_t{256} << 20;
// Deflate packs at most 1,032 bytes into one. An image whose unpacked rows
// need more compressed data than the file holds is refused before its grid
// is allocated, beyond this allowance, so a few bytes cannot ask for a
// gigabyte of pixels.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kUnpackedAllowance = std::uint64_t{1} << 20;

enum class Stage { Header, Rows, End };

// Everything libpng's callbacks reach: plain data and pointers only.
struct ReadState {
    ByteSource* source = nullptr;
    std::uint64_t position = 0;            // the next byte libpng gets
    const std::uint8_t* window = nullptr;  // source bytes [windowStart, windowEnd)
    std::uint64_t windowStart = 0;
    std::uint64_t windowEnd = 0;
    std::uint64_t limit = kStreamAllowance;  // no byte at or past this is read
    Stage stage = Stage::Header;
    std::vector<DecoderWarning>* warnings = nullptr;
    bool outOfMemory = false;         // in a callback, where it cannot be thrown
    bool ownError = false;            // `error` is this decoder's message, not libpng's
    char error[kMessageSize] = {};    // why decoding stopped
    char damaged[kMessageSize] = {};  // libpng's complaint about the tRNS chunk
};

void copyMessage(char (&to)[kMessageSize], const char* message) {
    std::strncpy(to, message, kMessageSize - 1);
    to[kMessageSize - 1] = '\0';
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (!state->ownError) copyMessage(state->error, message);
    png_longjmp(png, 1);
}

bool endsWith(const char* text, const char* end) {
    const std::size_t length = std::strlen(text);
    const std::size_t endLength = std::strlen(end);
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

// libpng names the chunk first ("tRNS: CRC error"). A complaint about tRNS
// means the transparency may not be what the file meant; everything else is
// about chunks that play no part in the pixels.
void onWarning(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (std::strncmp(message, "tRNS", 4) == 0) {
        if (state->damaged[0] == '\0') copyMessage(state->damaged, message);
        return;
    }
    // The chunk memory limit also covers the chunks that are skipped unread
    // (a large ICC profile, say): skipping them is no fault of the file.
    if (endsWith(message, ": chunk data is too large")) return;
    try {
        state->warnings->push_back(DecoderNote{std::string(kWarningPrefix) + message});
    } catch (...) {
        state->outOfMemory = true;
    }
}

const char* endOfFileMessage(Stage stage) {
    return stage == Stage::End ? "the file ends before its IEND chunk (it may be truncated)"
                               : "the file ends inside the PNG data (it may be truncated)";
}

// Moves the window onto [position, position + count) and on as far as
// kReadWindow allows. Answers nullptr, or the reason the bytes cannot be had.
const char* refillWindow(ReadState& state, std::size_t count) {
    ByteSource& source = *state.source;
    const std::uint64_t want = std::max<std::uint64_t>(count, kReadWindow);
    if (state.position + count > state.limit)
        return "the PNG data is longer than an image of its size can use";
    const std::uint64_t end = std::min(state.position + want, state.limit);
    // libpng reads front to back: a pipe need not hold what it has had.
    source.releaseBefore(state.position);
    if (Status read = source.readStreamUpTo(end); !read) {
        copyMessage(state.error, read.error().c_str());
        return state.error;
    }
    if (state.position + count > source.size()) return endOfFileMessage(state.stage);
    const std::uint64_t windowEnd = std::min(end, source.size());
    Result<const std::uint8_t*> window =
        source.view(state.position, static_cast<std::size_t>(windowEnd - state.position));
    if (!window) {
        copyMessage(state.error, window.error().c_str());
        return state.error;
    }
    state.window = *window;
    state.windowStart = state.position;
    state.windowEnd = windowEnd;
    return nullptr;
}

const char* copyBytes(ReadState& state, std::uint8_t* out, std::size_t count) noexcept {
    try {
        const bool inWindow = state.window != nullptr && state.position >= state.windowStart &&
                              state.position + count <= state.windowEnd;
        if (!inWindow)
            if (const char* failure = refillWindow(state, count)) return failure;
        std::memcpy(out, state.window + (state.position - state.windowStart), count);
        state.position += count;
        return nullptr;
    } catch (...) {
        state.outOfMemory = true;
        return "out of memory";
    }
}

void onRead(png_structp png, png_bytep out, std::size_t count) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (const char* failure = copyBytes(*state, out, count)) {
        if (failure != state->error) copyMessage(state->error, failure);
        state->ownError = true;
        png_error(png, state->error);
    }
}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    bool withinLimits = false;
    std::size_t rowBytes = 0;
};

ColourType colourTypeOf(int type) {
    switch (type) {
        case PNG_COLOR_TYPE_GRAY:
            return ColourType::Gray;
        case PNG_COLOR_TYPE_PALETTE:
            return ColourType::Palette;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return ColourType::GrayAlpha;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return ColourType::Rgba;
        default:
            return ColourType::Rgb;
    }
}

// The colour rules for this file's colour type, depth, palette and tRNS.
void describeColours(png_structp png, png_infop info, const Header& header, RowFormat& format) {
    format.type = colourTypeOf(header.colourType);
    format.depth = header.depth;
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    const bool hasTrns = png_get_tRNS(png, info, &alpha, &alphaCount, &transparent) != 0;
    if (format.type == ColourType::Palette) {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        std::uint8_t rgb[256][3] = {};
        count = std::min(count, 256);
        for (int i = 0; i < count; ++i) {
            rgb[i][0] = palette[i].red;
            rgb[i][1] = palette[i].green;
            rgb[i][2] = palette[i].blue;
        }
        png::setPaletteTable(format, rgb, count, alpha, hasTrns ? alphaCount : 0);
        return;
    }
    if (hasTrns && transparent != nullptr) {
        format.hasTransparentSample = true;
        format.transparentGray = transparent->gray;
        format.transparentRgb = {transparent->red, transparent->green, transparent->blue};
    }
    if (format.type == ColourType::Gray && header.depth <= 8) png::setGrayTable(format);
}

// Sets libpng up and reads every chunk before the image data. False when
// libpng stops with an error.
bool readHeader(png_structp png, png_infop info, ReadState* state, Header* header,
                RowFormat* format) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, state, onRead);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped unread:
    // text, profiles, gamma, background and the like play no part in the
    // stored samples.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(png, kChunkCacheMax);
    png_set_chunk_malloc_max(png, kChunkMallocMax);
    // Sizes are checked against the image limits below, with their message.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
#if CELLPACK_FUZZ_BUILD
    // In a fuzz build only: a chunk whose CRC does not match, and a deflate
    // stream whose Adler-32 does not, is read as if it did, so that mutated
    // bytes reach the decoding behind the checksums instead of being refused
    // at the first of them.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->depth, &header->colourType,
                 &header->interlace, nullptr, nullptr);
    header->withinLimits = withinImageLimits(header->width, header->height);
    if (!header->withinLimits) return true;
    describeColours(png, info, *header, *format);
    if (header->depth < 8) png_set_packing(png);
    // No interlace handling: libpng gives each Adam7 pass's rows as they
    // are stored, and they are converted and placed as they come.
    png_read_update_info(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

enum class RowsResult { Done, LibpngError, IndexBeyond, Stopped };

// The first pixel, in reading order, whose palette index has no palette
// entry.
struct BadIndex {
    bool found = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    unsigned index = 0;
};

// One Adam7 pass, or the whole of an image that is not interlaced: row r of
// the pass is image row top + r * rowStep, and its pixel i image column
// left + i * columnStep.
struct Pass {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t columnStep = 1;
    std::int32_t rowStep = 1;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

struct Passes {
    Pass pass[7];
    int count = 0;
    bool interlaced = false;
};

// The passes libpng gives rows for, in its order: it skips the passes that
// hold no pixel of a small image.
Passes passesOf(const Header& header) {
    Passes passes;
    if (header.interlace == PNG_INTERLACE_NONE) {
        passes.pass[0] = Pass{0,
                              0,
                              1,
                              1,
                              static_cast<std::int32_t>(header.width),
                              static_cast<std::int32_t>(header.height)};
        passes.count = 1;
        return passes;
    }
    passes.interlaced = true;
    // Adam7: where each pass starts and how far apart its pixels lie.
    constexpr std::int32_t kLeft[7] = {0, 4, 0, 2, 0, 1, 0};
    constexpr std::int32_t kTop[7] = {0, 0, 4, 0, 2, 0, 1};
    constexpr std::int32_t kColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
    constexpr std::int32_t kRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
    const auto width = static_cast<std::int32_t>(header.width);
    const auto height = static_cast<std::int32_t>(header.height);
    const auto spanned = [](std::int32_t size, std::int32_t start, std::int32_t step) {
        return size > start ? (size - start + step - 1) / step : 0;
    };
    for (int p = 0; p < 7; ++p) {
        const Pass pass{kLeft[p],
                        kTop[p],
                        kColumnStep[p],
                        kRowStep[p],
                        spanned(width, kLeft[p], kColumnStep[p]),
                        spanned(height, kTop[p], kRowStep[p])};
        if (pass.columns > 0 && pass.rows > 0) passes.pass[passes.count++] = pass;
    }
    return passes;
}

// The rows of an image that is not interlaced, kept for the band pass:
// each row as libpng gives it where that takes fewer than 4 bytes a pixel
// (palette, gray, gray and alpha of 8 bits, RGB of 8 bits, gray of 16), so
// the pass turns them into colour values a cell at a time; else the row's
// colour values, which take no more room.
//
// Samples of a table of at most 16 entries (a palette of 16 colours or
// fewer, gray of 4 bits or fewer) are kept two a byte, the first in the low
// half: each page written costs the run its first touch.
//
// Either way they lie in a block the size of the whole grid of colour
// values, kept samples packed at its start: only the pages written take
// memory, one byte a pixel for a palette image. A sheet the band pass
// gives up then becomes the grid in place, with no second decode.
struct KeptRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;      // bytes from one kept row to the next
    std::size_t pixelBytes = 0;  // bytes a pixel in a kept row; 0: colour values
    bool halfBytes = false;      // two samples a byte
    PixelStore block;

    void allocate(std::int32_t imageWidth, std::int32_t imageHeight, std::size_t rowBytes,
                  const RowFormat& format) {
        width = imageWidth;
        height = imageHeight;
        const auto pixels = static_cast<std::size_t>(width);
        pixelBytes = rowBytes < 4 * pixels ? rowBytes / pixels : 0;
        stride = pixelBytes != 0 ? rowBytes : pixels * sizeof(Colour);
        const bool table = format.type == ColourType::Palette ||
                           (format.type == ColourType::Gray && format.depth <= 8);
        halfBytes = table && (format.depth <= 4 || format.tableSize <= 16);
        if (halfBytes) stride = (pixels + 1) / 2;
        block.resize(pixels * static_cast<std::size_t>(height));
    }

    // Keeps `samples`, one a byte, as row y, two a byte.
    void pack(const std::uint8_t* samples, std::int32_t y) {
        std::uint8_t* to = rowAt(y);
        const std::int32_t pairs = width / 2;
        for (std::int32_t k = 0; k < pairs; ++k)
            to[k] = static_cast<std::uint8_t>(samples[2 * k] | (samples[2 * k + 1] << 4));
        if ((width & 1) != 0) to[pairs] = samples[width - 1];
    }

    // Where row y lies: libpng puts the samples that are kept as they are
    // there, or the row's colour values are written there.
    std::uint8_t* rowAt(std::int32_t y) {
        return reinterpret_cast<std::uint8_t*>(block.data()) + static_cast<std::size_t>(y) * stride;
    }

    const std::uint8_t* samplesAt(std::int32_t x, std::int32_t y) const {
        const std::uint8_t* row = reinterpret_cast<const std::uint8_t*>(block.data()) +
                                  static_cast<std::size_t>(y) * stride;
        if (halfBytes) return row + x / 2;
        return row + static_cast<std::size_t>(x) * (pixelBytes != 0 ? pixelBytes : sizeof(Colour));
    }

    // The bytes that samples x to x + count - 1 of a row take.
    std::size_t bytesOf(std::int32_t x, std::int32_t count) const {
        if (halfBytes) return static_cast<std::size_t>((x + count + 1) / 2 - x / 2);
        return static_cast<std::size_t>(count) * (pixelBytes != 0 ? pixelBytes : sizeof(Colour));
    }

    // The grid of colour values, made in place: from the last row up, so
    // that each row's colour values (4 bytes a pixel) cover only samples
    // already turned into colour values, its own through a copy.
    PixelStore takeGrid(const RowFormat& format) {
        if (pixelBytes != 0) {
            std::vector<std::uint8_t> row(stride);
            for (std::int32_t y = height - 1; y >= 0; --y) {
                std::memcpy(row.data(), rowAt(y), stride);
                Colour* out =
                    block.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
                if (halfBytes)
                    png::convertHalfBytes(row.data(), 0, width, format, out);
                else
                    png::convertRow(row.data(), width, format, out);
            }
        }
        pixelBytes = 0;
        halfBytes = false;
        return std::move(block);
    }
};

// Where the rows of a read go, and the buffers they pass through: `row`
// for libpng's samples, `spread` for a pass row's colour values before they
// are placed one pass step apart. With `kept`, into it in place of the grid.
struct RowTarget {
    const RowFormat* format = nullptr;
    Bitmap* bitmap = nullptr;
    std::uint8_t* row = nullptr;
    Colour* spread = nullptr;
    BadIndex* bad = nullptr;
    KeptRows* kept = nullptr;
    // Told that the rows above `end` are kept; answers false to stop the
    // read there. Plain data, as the read runs under libpng's setjmp.
    bool (*rowsKept)(void* context, std::int32_t end) noexcept = nullptr;
    void* context = nullptr;
};

// Keeps row y of an image that is not interlaced, which libpng has read
// into the kept samples or, for colour values, into `row`. Answers the first pixel
// with an index beyond the palette, or -1, as storePassRow does.
std::int32_t keepRow(const RowTarget& target, std::int32_t y) {
    KeptRows& kept = *target.kept;
    const RowFormat& format = *target.format;
    if (kept.pixelBytes == 0)
        return png::convertRow(target.row, kept.width, format,
                               reinterpret_cast<Colour*>(kept.rowAt(y)));
    if (!kept.halfBytes) {
        if (format.type != ColourType::Palette) return -1;
        return png::findIndexBeyond(kept.rowAt(y), kept.width, format);
    }
    // Checked before it is packed: an index beyond a palette of 16 entries
    // or fewer may not fit in half a byte.
    const std::int32_t beyond = format.type == ColourType::Palette
                                    ? png::findIndexBeyond(target.row, kept.width, format)
                                    : -1;
    if (beyond < 0) kept.pack(target.row, y);
    return beyond;
}

// Notes that pass row `row` (image row y) holds an index beyond the palette
// at its pixel i, keeping the one that comes first in the image.
void noteBadIndex(const std::uint8_t* row, const Pass& pass, std::int32_t i, std::int32_t y,
                  BadIndex& bad) {
    const std::int32_t x = pass.left + i * pass.columnStep;
    if (bad.found && (bad.y < y || (bad.y == y && bad.x <= x))) return;
    bad = BadIndex{true, x, y, row[i]};
}

// Converts pass row `row` into image row y: straight into the grid for a
// whole row, else through `spread` to every columnStep-th pixel. Answers
// the first pixel of the pass row with an index beyond the palette, or -1.
std::int32_t storePassRow(const RowTarget& target, const Pass& pass, std::int32_t y) {
    if (target.kept != nullptr) return keepRow(target, y);
    Bitmap& bitmap = *target.bitmap;
    Colour* out =
        bitmap.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width);
    if (pass.columnStep == 1) return png::convertRow(target.row, pass.columns, *target.format, out);
    const std::int32_t beyond =
        png::convertRow(target.row, pass.columns, *target.format, target.spread);
    out += pass.left;
    for (std::int32_t i = 0; i < pass.columns; ++i)
        out[static_cast<std::size_t>(i) * static_cast<std::size_t>(pass.columnStep)] =
            target.spread[i];
    return beyond;
}

// Every row of every pass into the grid, then on to IEND. An image that is
// not interlaced stops at the first row with an index beyond the palette;
// an interlaced one is read whole first, as its first such pixel in the
// image may come in a later pass.
RowsResult readRows(png_structp png, ReadState* state, const Passes* passes,
                    const RowTarget* target) {
    if (setjmp(png_jmpbuf(png))) return RowsResult::LibpngError;
    state->stage = Stage::Rows;
    for (int p = 0; p < passes->count; ++p) {
        const Pass& pass = passes->pass[p];
        for (std::int32_t r = 0; r < pass.rows; ++r) {
            const std::int32_t y = pass.top + r * pass.rowStep;
            const bool keptAsRead = target->kept != nullptr && target->kept->pixelBytes != 0 &&
                                    !target->kept->halfBytes;
            std::uint8_t* row = keptAsRead ? target->kept->rowAt(y) : target->row;
            png_read_row(png, row, nullptr);
            const std::int32_t beyond = storePassRow(*target, pass, y);
            if (beyond < 0) {
                if (target->rowsKept != nullptr && !target->rowsKept(target->context, y + 1))
                    return RowsResult::Stopped;
                continue;
            }
            noteBadIndex(row, pass, beyond, y, *target->bad);
            if (!passes->interlaced) return RowsResult::IndexBeyond;
        }
    }
    state->stage = Stage::End;
    png_read_end(png, nullptr);
    return target->bad->found ? RowsResult::IndexBeyond : RowsResult::Done;
}

// libpng's read and info structures, freed when the decode ends however it
// ends.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadStructs() = default;
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;
    ~ReadStructs() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// The message for a stop inside libpng, with the warnings that led up to it
// ("Invalid IHDR data" follows the warning that says what is invalid).
// Memory running out is thrown on, as it is everywhere else in a run.
Failure stopFailure(const ReadState& state, const std::vector<DecoderWarning>& warnings) {
    if (state.outOfMemory || std::strcmp(state.error, "Out of memory") == 0 ||
        std::strcmp(state.error, "Out of Memory") == 0)
        throw std::bad_alloc();
    if (state.ownError) return fail(state.error);
    std::string message = std::string("invalid PNG file: ") + state.error;
    bool first = true;
    for (const DecoderWarning& warning : warnings) {
        const auto* note = std::get_if<DecoderNote>(&warning);
        if (note == nullptr) continue;
        message += (first ? " (" : "; ") + note->text.substr(kWarningPrefix.size());
        first = false;
    }
    if (!first) message += ')';
    return fail(std::move(message));
}

bool hasAlphaChannel(const Header& header) {
    return (header.colourType & PNG_COLOR_MASK_ALPHA) != 0;
}

// A damaged or misplaced tRNS refuses an image it would shape; in one with
// an alpha channel libpng ignores it, and it is only a warning.
Status checkTransparency(const ReadState& state, const Header& header,
                         std::vector<DecoderWarning>& warnings) {
    if (state.damaged[0] == '\0') return {};
    if (hasAlphaChannel(header)) {
        warnings.push_back(DecoderNote{std::string(kWarningPrefix) + state.damaged});
        return {};
    }
    return fail(std::string("damaged tRNS chunk, so the transparency is unknown: ") +
                state.damaged);
}

std::uint64_t unpackedBytes(const Header& header) {
    return std::uint64_t{header.height} * (std::uint64_t{header.rowBytes} + 1);
}

// Reads a pipe on only as far as the check needs.
Status checkCompressedSize(ByteSource& source, std::uint64_t position, const Header& header) {
    const std::uint64_t unpacked = unpackedBytes(header);
    if (unpacked <= kUnpackedAllowance) return {};
    const std::uint64_t needed = (unpacked - kUnpackedAllowance) / kMaxInflateRatio;
    if (Status read = source.readStreamUpTo(position + needed); !read) return read;
    const std::uint64_t available = source.size() > position ? source.size() - position : 0;
    if (available >= needed) return {};
    return fail("PNG image of " + groupDigits(header.width) + " x " + groupDigits(header.height) +
                " pixels is far larger than the " + countOf(available, "byte", "bytes") +
                " of data after its header can describe");
}

// A decode past its header: libpng's structures, what its callbacks reach
// and the buffers the rows pass through, together so that the rows may be
// read on another thread than the header.
struct Decode {
    ReadState state;
    ReadStructs structs;
    Header header;
    Passes passes;
    BadIndex bad;
    std::vector<std::uint8_t> row;
    std::vector<Colour> spread;
};

// The decode up to the image data, and the grid (or with `kept`, the kept
// rows) allocated: then an interlaced image is not read past its header,
// and `interlaced` says so.
Status beginDecode(Decode& decode, ByteSource& source, std::vector<DecoderWarning>& warnings,
                   RowFormat& format, Bitmap& bitmap, KeptRows* kept, bool& interlaced) {
    ReadState& state = decode.state;
    state.source = &source;
    state.warnings = &warnings;
    ReadStructs& structs = decode.structs;
    Header& header = decode.header;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (structs.png == nullptr) throw std::bad_alloc();
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) throw std::bad_alloc();

    if (!readHeader(structs.png, structs.info, &state, &header, &format))
        return stopFailure(state, warnings);
    if (state.outOfMemory) throw std::bad_alloc();
    if (!header.withinLimits) {
        if (Status limits = checkImageLimits(header.width, header.height); !limits)
            return fail(limits.error());
    }
    if (Status transparency = checkTransparency(state, header, warnings); !transparency)
        return fail(transparency.error());
    state.damaged[0] = '\0';
    if (Status size = checkCompressedSize(source, state.position, header); !size)
        return fail(size.error());
    // Reading a pipe on may have moved the bytes the window points into.
    state.window = nullptr;
    state.limit = state.position + 2 * unpackedBytes(header) + kStreamAllowance;

    const bool tableSamples = format.type == ColourType::Palette ||
                              (format.type == ColourType::Gray && format.depth <= 8);
    if (tableSamples)
        png::prepareTableLookup(format, std::int64_t{header.width} * std::int64_t{header.height});

    decode.passes = passesOf(header);
    interlaced = decode.passes.interlaced;
    if (kept != nullptr && interlaced) return {};
    bitmap.width = static_cast<std::int32_t>(header.width);
    bitmap.height = static_cast<std::int32_t>(header.height);
    // Every row overwrites its pixels, so the grid (or the kept rows)
    // starts unfilled.
    if (kept != nullptr)
        kept->allocate(bitmap.width, bitmap.height, header.rowBytes, format);
    else
        bitmap.pixels.resize(static_cast<std::size_t>(header.width) * header.height);
    decode.row.resize(header.rowBytes);
    decode.spread.resize(decode.passes.interlaced ? header.width : 0);
    return {};
}

// The rows of a decode begun by beginDecode, and the chunks after them.
// `target` says where the rows go; its buffers are the decode's own.
Status readImage(Decode& decode, std::vector<DecoderWarning>& warnings, RowTarget target) {
    ReadState& state = decode.state;
    target.row = decode.row.data();
    target.spread = decode.spread.data();
    target.bad = &decode.bad;
    const RowsResult read = readRows(decode.structs.png, &state, &decode.passes, &target);
    if (state.outOfMemory) throw std::bad_alloc();
    if (read == RowsResult::LibpngError) return stopFailure(state, warnings);
    if (read == RowsResult::Stopped) return fail("the decode was stopped");
    const BadIndex& bad = decode.bad;
    if (read == RowsResult::IndexBeyond)
        return fail(indexBeyondPalette(bad.index, bad.x, bad.y, target.format->tableSize));
    // A tRNS after the image data applies to nothing.
    if (state.damaged[0] != '\0')
        warnings.push_back(DecoderNote{std::string(kWarningPrefix) + state.damaged});
    return {};
}

// The rows of a PNG image decoded once and kept, read a band at a time by
// turning the kept samples into colour values. With threads, the rows are
// decoded on a thread the reader owns while the pass reads: a read waits
// only for rows not yet kept, and a read of rows past a fault in the file
// fails. Without, every row is decoded before the reader is offered.
class PngRows final : public SheetRows {
public:
    PngRows() = default;
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;
    ~PngRows() override {
#if CELLPACK_PNG_THREAD
        quit_.store(true, std::memory_order_relaxed);
#endif
        finish();
    }

    // Decodes the header and starts on the rows; for an interlaced file,
    // `interlaced` is set and nothing is read past its header. A fault in
    // the header fails here.
    Status open(ByteSource& source, bool& interlaced) {
        decode_ = std::make_unique<Decode>();
        Bitmap bitmap;
        if (Status begun =
                beginDecode(*decode_, source, warnings_, format_, bitmap, &kept_, interlaced);
            !begun)
            return begun;
        if (interlaced) return {};
        width_ = bitmap.width;
        height_ = bitmap.height;
#if CELLPACK_PNG_THREAD
        try {
            thread_ = std::thread([this] { decodeRows(); });
        } catch (const std::system_error&) {
            // No thread to be had: the rows are decoded here and now.
            decodeRows();
        }
        return {};
#else
        decodeRows();
        if (thrown_) std::rethrow_exception(thrown_);
        return stopped_ ? fail("the PNG data has a fault") : Status{};
#endif
    }

    std::int32_t width() const override {
        return width_;
    }
    std::int32_t height() const override {
        return height_;
    }

    Status readRows(std::int32_t first, std::int32_t end, Colour* out) override {
        return readColumns(first, end, 0, width_, out);
    }

    Status readColumns(std::int32_t first, std::int32_t end, std::int32_t left, std::int32_t right,
                       Colour* out) override {
        if (Status kept = waitForRows(end); !kept) return kept;
        const std::int32_t count = right - left;
        for (std::int32_t y = first; y < end; ++y, out += count) {
            if (y + kAheadRows < end) fetchAhead(left, y + kAheadRows, count);
            convert(left, y, count, out);
        }
        return {};
    }

    Status readColumn(std::int32_t x, std::int32_t first, std::int32_t end, Colour* out) override {
        if (Status kept = waitForRows(end); !kept) return kept;
        for (std::int32_t y = first; y < end; ++y) convert(x, y, 1, out++);
        return {};
    }

    // The chunks after the image data give warnings too: known once the
    // decode is done.
    std::vector<DecoderWarning> warnings() override {
        waitForEnd();
        return warnings_;
    }

    bool decodeStopped() override {
        finish();
        if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
        return stopped_;
    }

    std::optional<DecodedSheet> takeWhole() override {
        if (decodeStopped()) return std::nullopt;
        DecodedSheet sheet;
        sheet.bitmap.width = width_;
        sheet.bitmap.height = height_;
        sheet.bitmap.pixels = kept_.takeGrid(format_);
        sheet.warnings = std::move(warnings_);
        return sheet;
    }

private:
    // A cell's rows lie a whole row of samples apart, too far apart for
    // the processor to fetch the next ones unasked: the samples of the row
    // this many rows down are asked for while this one is converted.
    static constexpr std::int32_t kAheadRows = 8;
    static constexpr std::size_t kLineBytes = 64;

    // Every row and the chunks after them, into the kept rows: on the
    // reader's thread where there is one. What stops it is kept for the
    // readers; the read ends early when the reader is done with.
    void decodeRows() noexcept {
        bool stopped = true;
        std::exception_ptr thrown;
        try {
            RowTarget target;
            target.format = &format_;
            target.kept = &kept_;
            target.rowsKept = &PngRows::rowsKept;
            target.context = this;
            stopped = !readImage(*decode_, warnings_, target);
        } catch (...) {
            thrown = std::current_exception();
        }
        // libpng's structures are freed on the thread that used them last.
        decode_.reset();
#if CELLPACK_PNG_THREAD
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = stopped;
            thrown_ = thrown;
            finished_ = true;
        }
        changed_.notify_all();
#else
        stopped_ = stopped;
        thrown_ = thrown;
        kept_rows_.store(stopped || thrown ? 0 : height_, std::memory_order_relaxed);
#endif
    }

    static bool rowsKept(void* context, std::int32_t end) noexcept {
        auto* rows = static_cast<PngRows*>(context);
#if CELLPACK_PNG_THREAD
        // The reader is woken only once the rows it waits for are kept: a
        // wake for every row would cost it more than the rows themselves.
        // Both sides store, then load the other's count, so that one of
        // them sees the other.
        rows->kept_rows_.store(end);
        if (end >= rows->wanted_.load()) {
            { const std::lock_guard<std::mutex> lock(rows->mutex_); }
            rows->changed_.notify_all();
        }
        return !rows->quit_.load(std::memory_order_relaxed);
#else
        (void)rows;
        (void)end;
        return true;
#endif
    }

    // Waits until rows 0 to end - 1 are kept; fails when the decode
    // stopped before them.
    Status waitForRows(std::int32_t end) {
        if (kept_rows_.load(std::memory_order_acquire) >= end) return {};
#if CELLPACK_PNG_THREAD
        std::unique_lock<std::mutex> lock(mutex_);
        wanted_.store(end);
        changed_.wait(lock, [&] { return kept_rows_.load() >= end || finished_; });
        wanted_.store(kNoneWanted);
        if (kept_rows_.load() >= end) return {};
        if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
#endif
        return fail("the PNG data ends in a fault before row " + std::to_string(end - 1));
    }

    void waitForEnd() const {
#if CELLPACK_PNG_THREAD
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return finished_; });
#endif
    }

    // Waits for the decode to end and its thread with it.
    void finish() {
#if CELLPACK_PNG_THREAD
        if (!thread_.joinable()) return;
        waitForEnd();
        thread_.join();
#endif
    }

    void fetchAhead(std::int32_t x, std::int32_t y, std::int32_t count) const {
#if defined(__GNUC__) || defined(__clang__)
        const std::uint8_t* at = kept_.samplesAt(x, y);
        const std::size_t bytes = kept_.bytesOf(x, count);
        if (bytes == 0) return;
        for (std::size_t offset = 0; offset < bytes; offset += kLineBytes)
            __builtin_prefetch(at + offset);
        __builtin_prefetch(at + bytes - 1);
#else
        (void)x;
        (void)y;
        (void)count;
#endif
    }

    void convert(std::int32_t x, std::int32_t y, std::int32_t count, Colour* out) const {
        if (kept_.halfBytes) {
            png::convertHalfBytes(kept_.samplesAt(0, y), x, count, format_, out);
            return;
        }
        if (kept_.pixelBytes == 0) {
            std::memcpy(out, kept_.samplesAt(x, y),
                        static_cast<std::size_t>(count) * sizeof(Colour));
            return;
        }
        // Every kept palette index was checked against the palette as the
        // row was kept.
        png::convertRow(kept_.samplesAt(x, y), count, format_, out);
    }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    RowFormat format_;
    KeptRows kept_;
    std::vector<DecoderWarning> warnings_;
    std::unique_ptr<Decode> decode_;
    // Rows 0 to kept_rows_ - 1 are kept and may be read.
    std::atomic<std::int32_t> kept_rows_{0};
    bool stopped_ = false;  // the decode stopped on a fault in the file
    std::exception_ptr thrown_;
#if CELLPACK_PNG_THREAD
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool finished_ = false;
    // The rows a reader waits for: kNoneWanted when none does.
    static constexpr std::int32_t kNoneWanted = INT32_MAX;
    std::atomic<std::int32_t> wanted_{kNoneWanted};
    std::atomic<bool> quit_{false};
    std::thread thread_;
#endif
};

}  // namespace

Result<DecodedSheet> decodePngSource(ByteSource& source) {
    DecodedSheet sheet;
    RowFormat format;
    bool interlaced = false;
    Decode decode;
    if (Status begun =
            beginDecode(decode, source, sheet.warnings, format, sheet.bitmap, nullptr, interlaced);
        !begun)
        return fail(begun.error());
    RowTarget target;
    target.format = &format;
    target.bitmap = &sheet.bitmap;
    if (Status read = readImage(decode, sheet.warnings, target); !read) return fail(read.error());
    return sheet;
}

Result<std::unique_ptr<SheetRows>> openPngRows(ByteSource& source) {
    if (source.isStream()) return std::unique_ptr<SheetRows>{};
    auto rows = std::make_unique<PngRows>();
    bool interlaced = false;
    if (Status opened = rows->open(source, interlaced); !opened) return fail(opened.error());
    if (interlaced) return std::unique_ptr<SheetRows>{};
    return std::unique_ptr<SheetRows>(std::move(rows));
}

Result<DecodedSheet> decodePng(const std::uint8_t* data, std::size_t size) {
    ByteSource source = ByteSource::fromMemory(data, size);
    return decodePngSource(source);
}

}  // namespace cellpack
