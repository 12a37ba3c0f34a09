// PNG decoding over libpng, in stages: set libpng up and read the chunks up
// to the image data, check the size against the limits and allocate the
// pixel grid, then read the rows straight into it and read on to IEND.
//
// libpng reports an error by longjmp back to the function that called
// setjmp. The functions that call libpng (readHeader, readRows,
// readInterlacedImage) therefore hold no object with a destructor, and every
// callback catches what C++ code could throw before it returns to libpng, so
// the jump passes over nothing that needs cleaning up. The grid, the row
// buffer and the warnings live in decodePngSource's frame, below the jump's
// target, and libpng's own structures are freed there.
#include "png/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "image/byte_source.h"
#include "image/image_limits.h"
#include "image/message_text.h"
#include "png/png_colours.h"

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

enum class Stage { header, rows, end };

// Everything libpng's callbacks reach: plain data and pointers only.
struct ReadState {
    ByteSource* source = nullptr;
    std::uint64_t position = 0;            // the next byte libpng gets
    const std::uint8_t* window = nullptr;  // source bytes [windowStart, windowEnd)
    std::uint64_t windowStart = 0;
    std::uint64_t windowEnd = 0;
    std::uint64_t limit = kStreamAllowance;  // no byte at or past this is read
    Stage stage = Stage::header;
    std::vector<std::string>* warnings = nullptr;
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
        state->warnings->push_back(std::string(kWarningPrefix) + message);
    } catch (...) {
        state->outOfMemory = true;
    }
}

const char* endOfFileMessage(Stage stage) {
    return stage == Stage::end ? "the file ends before its IEND chunk (it may be truncated)"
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
    if (std::string error = source.readStreamUpTo(end); !error.empty()) {
        copyMessage(state.error, error.c_str());
        return state.error;
    }
    if (state.position + count > source.size()) return endOfFileMessage(state.stage);
    const std::uint64_t windowEnd = std::min(end, source.size());
    state.window =
        source.view(state.position, static_cast<std::size_t>(windowEnd - state.position));
    if (state.window == nullptr) return source.readError().c_str();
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
            return ColourType::gray;
        case PNG_COLOR_TYPE_PALETTE:
            return ColourType::palette;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return ColourType::grayAlpha;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return ColourType::rgba;
        default:
            return ColourType::rgb;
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
    if (format.type == ColourType::palette) {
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
    if (format.type == ColourType::gray && header.depth <= 8) png::setGrayTable(format);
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
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->depth, &header->colourType,
                 &header->interlace, nullptr, nullptr);
    header->withinLimits = withinImageLimits(header->width, header->height);
    if (!header->withinLimits) return true;
    describeColours(png, info, *header, *format);
    if (header->depth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

enum class RowsResult { done, libpngError, indexBeyond };

// Where a row holds a palette index with no palette entry.
struct BadIndex {
    std::int32_t x = 0;
    std::int32_t y = 0;
    unsigned index = 0;
};

bool storeRow(const std::uint8_t* row, const RowFormat& format, std::int32_t width, std::int32_t y,
              COLORREF* out, BadIndex& bad) {
    if (format.type == ColourType::palette) {
        const std::int32_t x = png::findIndexBeyond(row, width, format);
        if (x >= 0) {
            bad = BadIndex{x, y, row[x]};
            return false;
        }
    }
    png::convertRow(row, width, format, out);
    return true;
}

// A non-interlaced image, one row at a time through `row` into `pixels`,
// then on to IEND.
RowsResult readRows(png_structp png, ReadState* state, const RowFormat* format, std::uint8_t* row,
                    Bitmap* bitmap, BadIndex* bad) {
    if (setjmp(png_jmpbuf(png))) return RowsResult::libpngError;
    state->stage = Stage::rows;
    for (std::int32_t y = 0; y < bitmap->height; ++y) {
        png_read_row(png, row, nullptr);
        if (!storeRow(row, *format, bitmap->width, y,
                      bitmap->pixels.data() +
                          static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap->width),
                      *bad))
            return RowsResult::indexBeyond;
    }
    state->stage = Stage::end;
    png_read_end(png, nullptr);
    return RowsResult::done;
}

// An interlaced image, whole into the packed rows `rows`, then on to IEND.
RowsResult readInterlacedImage(png_structp png, ReadState* state, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return RowsResult::libpngError;
    state->stage = Stage::rows;
    png_read_image(png, rows);
    state->stage = Stage::end;
    png_read_end(png, nullptr);
    return RowsResult::done;
}

RowsResult storeInterlacedImage(const std::vector<png_bytep>& rows, const RowFormat& format,
                                Bitmap& bitmap, BadIndex& bad) {
    for (std::int32_t y = 0; y < bitmap.height; ++y)
        if (!storeRow(rows[static_cast<std::size_t>(y)], format, bitmap.width, y,
                      bitmap.pixels.data() +
                          static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width),
                      bad))
            return RowsResult::indexBeyond;
    return RowsResult::done;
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

BitmapResult failure(std::string message) {
    BitmapResult result;
    result.error = std::move(message);
    return result;
}

// The message for a stop inside libpng, with the warnings that led up to it
// ("Invalid IHDR data" follows the warning that says what is invalid).
// Memory running out is thrown on, as it is everywhere else in a run.
std::string stopMessage(const ReadState& state, const std::vector<std::string>& warnings) {
    if (state.outOfMemory || std::strcmp(state.error, "Out of memory") == 0 ||
        std::strcmp(state.error, "Out of Memory") == 0)
        throw std::bad_alloc();
    if (state.ownError) return state.error;
    std::string message = std::string("invalid PNG file: ") + state.error;
    for (std::size_t i = 0; i < warnings.size(); ++i)
        message += (i == 0 ? " (" : "; ") + warnings[i].substr(kWarningPrefix.size());
    if (!warnings.empty()) message += ')';
    return message;
}

bool hasAlphaChannel(const Header& header) {
    return (header.colourType & PNG_COLOR_MASK_ALPHA) != 0;
}

// A damaged or misplaced tRNS refuses an image it would shape; in one with
// an alpha channel libpng ignores it, and it is only a warning.
std::string checkTransparency(const ReadState& state, const Header& header,
                              std::vector<std::string>& warnings) {
    if (state.damaged[0] == '\0') return {};
    if (hasAlphaChannel(header)) {
        warnings.push_back(std::string(kWarningPrefix) + state.damaged);
        return {};
    }
    return std::string("damaged tRNS chunk, so the transparency is unknown: ") + state.damaged;
}

std::uint64_t unpackedBytes(const Header& header) {
    return std::uint64_t{header.height} * (std::uint64_t{header.rowBytes} + 1);
}

// Reads a pipe on only as far as the check needs.
std::string checkCompressedSize(ByteSource& source, std::uint64_t position, const Header& header) {
    const std::uint64_t unpacked = unpackedBytes(header);
    if (unpacked <= kUnpackedAllowance) return {};
    const std::uint64_t needed = (unpacked - kUnpackedAllowance) / kMaxInflateRatio;
    if (std::string error = source.readStreamUpTo(position + needed); !error.empty()) return error;
    const std::uint64_t available = source.size() > position ? source.size() - position : 0;
    if (available >= needed) return {};
    return "PNG image of " + groupDigits(header.width) + " x " + groupDigits(header.height) +
           " pixels is far larger than the " + groupDigits(available) +
           " bytes of data after its header can describe";
}

}  // namespace

BitmapResult decodePngSource(ByteSource& source) {
    BitmapResult result;
    ReadState state;
    state.source = &source;
    state.warnings = &result.warnings;
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (structs.png == nullptr) throw std::bad_alloc();
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) throw std::bad_alloc();

    Header header;
    RowFormat format;
    if (!readHeader(structs.png, structs.info, &state, &header, &format))
        return failure(stopMessage(state, result.warnings));
    if (state.outOfMemory) throw std::bad_alloc();
    if (!header.withinLimits) return failure(checkImageLimits(header.width, header.height));
    if (std::string error = checkTransparency(state, header, result.warnings); !error.empty())
        return failure(error);
    state.damaged[0] = '\0';
    if (std::string error = checkCompressedSize(source, state.position, header); !error.empty())
        return failure(error);
    // Reading a pipe on may have moved the bytes the window points into.
    state.window = nullptr;
    state.limit = state.position + 2 * unpackedBytes(header) + kStreamAllowance;

    const bool tableSamples = format.type == ColourType::palette ||
                              (format.type == ColourType::gray && format.depth <= 8);
    if (tableSamples)
        png::setPairTable(format, std::int64_t{header.width} * std::int64_t{header.height});

    Bitmap& bitmap = result.bitmap;
    bitmap.width = static_cast<std::int32_t>(header.width);
    bitmap.height = static_cast<std::int32_t>(header.height);
    // Every row overwrites its pixels, so the grid starts unfilled.
    bitmap.pixels.resize(static_cast<std::size_t>(header.width) * header.height);
    BadIndex bad;
    RowsResult read = RowsResult::done;
    if (header.interlace == PNG_INTERLACE_NONE) {
        std::vector<std::uint8_t> row(header.rowBytes);
        read = readRows(structs.png, &state, &format, row.data(), &bitmap, &bad);
    } else {
        // Adam7 passes fill the whole image before any row is complete.
        std::vector<std::uint8_t> packed(header.rowBytes * header.height);
        std::vector<png_bytep> rows(header.height);
        for (png_uint_32 y = 0; y < header.height; ++y)
            rows[y] = packed.data() + y * header.rowBytes;
        read = readInterlacedImage(structs.png, &state, rows.data());
        if (read == RowsResult::done) read = storeInterlacedImage(rows, format, bitmap, bad);
    }
    if (state.outOfMemory) throw std::bad_alloc();
    if (read == RowsResult::libpngError) return failure(stopMessage(state, result.warnings));
    if (read == RowsResult::indexBeyond)
        return failure(indexBeyondPalette(bad.index, bad.x, bad.y, format.tableSize));
    // A tRNS after the image data applies to nothing.
    if (state.damaged[0] != '\0')
        result.warnings.push_back(std::string(kWarningPrefix) + state.damaged);
    return result;
}

BitmapResult decodePng(const std::uint8_t* data, std::size_t size) {
    ByteSource source = ByteSource::fromMemory(data, size);
    return decodePngSource(source);
}

}  // namespace cellpack
