/*
 * Turns a path, an open file or a block in memory into a decoded sheet by passing it to
 * decodeSource as a ByteSource. That function looks at no more than the first 16 bytes, picks the
 * BMP or PNG decoder from them, and otherwise builds a message that names the format if it is a
 * familiar one. Nothing is released from the source while sniffing, so the chosen decoder can view
 * the file again from offset 0.
 */
#include "image/load_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bmp/bmp_decoder.h"
#include "image/byte_source.h"
#if CELLPACK_HAS_PNG
#include "png/png_decoder.h"
#endif

namespace cellpack {
namespace {

// Enough bytes to tell every format below apart.
constexpr std::size_t kSignatureWindow = 16;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool startsWith(const std::uint8_t* start, std::size_t size, std::size_t at,
                std::string_view bytes) {
    // The length test comes first, so memcmp stays within `size` bytes: "WEBP" at 8 needs a window
    // of at least 12.
    return size >= at + bytes.size() && std::memcmp(start + at, bytes.data(), bytes.size()) == 0;
}

// Formats that sheets are often saved in by mistake, named so the user knows
// what to export or convert; nullptr for anything else.
const char* commonFormatName(const std::uint8_t* start, std::size_t size) {
    if (startsWith(start, size, 0, "GIF87a") || startsWith(start, size, 0, "GIF89a")) return "GIF";
    if (startsWith(start, size, 0, "\xFF\xD8\xFF")) return "JPEG";
    if (startsWith(start, size, 0, "RIFF") && startsWith(start, size, 8, "WEBP")) return "WebP";
    // The explicit length 4 keeps the zero byte: built from the bare literal, the view would end
    // at it, and "MM" alone would pass for TIFF.
    if (startsWith(start, size, 0, std::string_view("II*\0", 4)) ||
        startsWith(start, size, 0, std::string_view("MM\0*", 4)))
        return "TIFF";
    if (startsWith(start, size, 0, "qoif")) return "QOI";
    // Aseprite: a 32-bit file size, then the magic number 0xA5E0, little-endian.
    if (startsWith(start, size, 4, "\xE0\xA5")) return "Aseprite";
    return nullptr;
}

std::string readsText() {
    return pngBuiltIn() ? "cellpack reads BMP and PNG" : "this cellpack reads BMP only";
}

std::string otherFormatMessage(const std::uint8_t* start, std::size_t size) {
    if (const char* name = commonFormatName(start, size))
        return std::string("a ") + name + " file, not a sheet cellpack can read (" + readsText() +
               "): export or convert it";
    return pngBuiltIn() ? "not a BMP or PNG file (no BMP or PNG signature)"
                        : "not a BMP file (no 'BM' signature)";
}

BitmapResult failure(std::string message) {
    BitmapResult result;
    result.error = std::move(message);
    return result;
}

BitmapResult decodeSource(ByteSource& source) {
    // A stream's size is 0 until something is read, so without this step a pipe would look empty.
    if (std::string error = source.readStreamUpTo(kSignatureWindow); !error.empty())
        return failure(error);
    // A range past the end is refused by view, so a 5-byte file gets a window of 5 and an empty
    // one a window of 0.
    const std::size_t window =
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kSignatureWindow));
    const std::uint8_t* start = source.view(0, window);
    if (start == nullptr) return failure(source.readError());
    switch (sniffSheetFormat(start, window)) {
        case SheetFormat::empty:
            return failure("the file is empty");
        case SheetFormat::bmp:
            return decodeBmpSource(source);
        case SheetFormat::png:
#if CELLPACK_HAS_PNG
            return decodePngSource(source);
#else
            return failure("a PNG file, and this cellpack was built without PNG support");
#endif
        case SheetFormat::other:
            break;
    }
    return failure(otherFormatMessage(start, window));
}

}  // namespace

SheetFormat sniffSheetFormat(const std::uint8_t* start, std::size_t size) {
    if (size == 0) return SheetFormat::empty;
    // Two bytes settle BMP, while PNG needs all eight: a file cut to seven bytes of the signature
    // counts as other.
    if (startsWith(start, size, 0, "BM")) return SheetFormat::bmp;
    if (size >= sizeof kPngSignature &&
        std::memcmp(start, kPngSignature, sizeof kPngSignature) == 0)
        return SheetFormat::png;
    return SheetFormat::other;
}

BitmapResult loadSheet(const char* path) {
    return decodeFileAt(path, decodeSource);
}

BitmapResult readSheet(std::FILE* file) {
    return decodeOpenFile(file, decodeSource);
}

BitmapResult decodeSheet(const std::uint8_t* data, std::size_t size) {
    ByteSource source = ByteSource::fromMemory(data, size);
    return decodeSource(source);
}

std::string_view imageFormatsBuiltIn() {
    return pngBuiltIn() ? "BMP, PNG" : "BMP";
}

bool pngBuiltIn() {
    // An undefined macro counts as 0 in #if but would not compile here, so the build must define
    // it either way.
    return CELLPACK_HAS_PNG != 0;
}

}  // namespace cellpack
