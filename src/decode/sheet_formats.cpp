// SPDX-License-Identifier: MIT
#include "decode/sheet_formats.h"

#include <algorithm>
#include <vector>

#include "decode/bmp/bmp_decoder.h"
// A format whose library a build may leave out has its decoder only where
// src/CMakeLists.txt says the build has it.
#if CELLPACK_DECODER_PNG
#include "decode/png/png_decoder.h"
#define CELLPACK_PNG_DECODER decodePngSource
#define CELLPACK_PNG_ROWS openPngRows
#else
#define CELLPACK_PNG_DECODER nullptr
#define CELLPACK_PNG_ROWS nullptr
#endif
// The fonts are rendered by src/font, which a build may leave out.
#if CELLPACK_HAS_FONTS
#define CELLPACK_FONT_SOURCE true
#else
#define CELLPACK_FONT_SOURCE false
#endif

namespace cellpack {
namespace {

using namespace std::string_view_literals;

using Recogniser = bool (*)(FirstBytes start);

enum class Transparency { None, Kept };

// Each row names its format with the article a message puts before it,
// "a BMP", "an Aseprite": the name is what follows the space.
constexpr std::string_view nameOf(std::string_view withArticle) {
    return withArticle.substr(withArticle.find(' ') + 1);
}

// A format cellpack reads, with its decoder where this build has one.
constexpr SheetFormat read(std::string_view withArticle, SourceDecoder decode,
                           std::string_view signature, Transparency transparency,
                           Recogniser recognise) {
    return SheetFormat{nameOf(withArticle),
                       withArticle,
                       recognise,
                       true,
                       decode,
                       signature,
                       transparency == Transparency::Kept,
                       false,
                       false,
                       "image",
                       {}};
}

// A format that sheets are often saved in by mistake: named in the refusal.
constexpr SheetFormat refused(std::string_view withArticle, Recogniser recognise) {
    return SheetFormat{nameOf(withArticle),
                       withArticle,
                       recognise,
                       false,
                       nullptr,
                       {},
                       false,
                       false,
                       false,
                       "image",
                       {}};
}

// A font, which the font source renders into a sheet (src/font), named
// for --version as `listedAs`.
constexpr SheetFormat font(std::string_view withArticle, std::string_view thing,
                           std::string_view listedAs, Recogniser recognise) {
    return SheetFormat{nameOf(withArticle),  withArticle, recognise, true, nullptr, {}, false, true,
                       CELLPACK_FONT_SOURCE, thing,       listedAs};
}

// The same row, with a reader of rows a band at a time.
constexpr SheetFormat withBands(SheetFormat format,
                                Result<std::unique_ptr<SheetRows>> (*openRows)(ByteSource&)) {
    format.openRows = openRows;
    return format;
}

constexpr SheetFormat kFormats[] = {
    withBands(read("a BMP", decodeBmpSource, "'BM'", Transparency::None,
                   [](FirstBytes start) { return start.hold("BM"); }),
              openBmpRows),
    withBands(read("a PNG", CELLPACK_PNG_DECODER, "PNG", Transparency::Kept,
                   [](FirstBytes start) { return start.hold("\x89PNG\r\n\x1A\n"); }),
              CELLPACK_PNG_ROWS),
    refused("a GIF", [](FirstBytes start) { return start.hold("GIF87a") || start.hold("GIF89a"); }),
    refused("a JPEG", [](FirstBytes start) { return start.hold("\xFF\xD8\xFF"); }),
    refused("a WebP", [](FirstBytes start) { return start.hold("RIFF") && start.hold("WEBP", 8); }),
    refused("a TIFF",
            [](FirstBytes start) { return start.hold("II*\0"sv) || start.hold("MM\0*"sv); }),
    refused("a QOI", [](FirstBytes start) { return start.hold("qoif"); }),
    // A 32-bit file size, then the magic number 0xA5E0, little-endian.
    refused("an Aseprite", [](FirstBytes start) { return start.hold("\xE0\xA5", 4); }),
    // The sfnt version of a TrueType font: 1.0, or 'true' in Apple's older fonts.
    font("a TrueType", "font", "TrueType",
         [](FirstBytes start) { return start.hold("\0\1\0\0"sv) || start.hold("true"); }),
    font("an OpenType", "font", "OpenType", [](FirstBytes start) { return start.hold("OTTO"); }),
    font("a TrueType collection", "font", "TrueType collection",
         [](FirstBytes start) { return start.hold("ttcf"); }),
    font("a BDF", "font", "BDF", [](FirstBytes start) { return start.hold("STARTFONT"); }),
    // "\1fcp": the PCF file's version, PCF_FILE_VERSION of FreeType's pcf.h.
    font("a PCF", "font", "PCF", [](FirstBytes start) { return start.hold("\1fcp"); }),
    // Debian ships its PCF fonts gzip-compressed. That a gzip file holds a
    // PCF font is only known once its start is inflated, which the font
    // source does; until then it is named for what it is, a gzip file.
    font("a gzip", "file", "gzip-compressed PCF",
         [](FirstBytes start) { return start.hold("\x1F\x8B"); }),
};

// The image formats this build decodes (the fonts are listed apart).
std::vector<const SheetFormat*> builtInFormats() {
    std::vector<const SheetFormat*> built;
    for (const SheetFormat& format : kFormats)
        if (format.builtIn() && !format.font) built.push_back(&format);
    return built;
}

bool everyReadableFormatBuiltIn() {
    return std::all_of(std::begin(kFormats), std::end(kFormats), [](const SheetFormat& format) {
        return !format.readable || format.font || format.builtIn();
    });
}

// "cellpack reads BMP and PNG", or for a build without some of them
// "this cellpack reads BMP only".
std::string whatThisBuildReads() {
    const std::string names = builtInFormatNames(", ", " and ");
    if (everyReadableFormatBuiltIn()) return "cellpack reads " + names;
    return "this cellpack reads " + names + " only";
}

}  // namespace

std::span<const SheetFormat> sheetFormats() {
    return kFormats;
}

const SheetFormat* recogniseSheetFormat(FirstBytes start) {
    // A file shorter than a signature fails the size test in hold, so an empty file matches no
    // row.
    for (const SheetFormat& format : kFormats)
        if (format.recognise(start)) return &format;
    return nullptr;
}

const SheetFormat* findSheetFormat(std::string_view name) {
    const auto upper = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    // With both ends given, std::equal compares lengths too, so "PN" or an empty name finds
    // nothing.
    for (const SheetFormat& format : kFormats)
        if (std::equal(format.name.begin(), format.name.end(), name.begin(), name.end(),
                       [&](char a, char b) { return upper(a) == upper(b); }))
            return &format;
    return nullptr;
}

std::string builtInFormatNames(std::string_view separator, std::string_view last) {
    const std::vector<const SheetFormat*> built = builtInFormats();
    std::string names;
    for (std::size_t i = 0; i < built.size(); ++i) {
        // Of three names, the second follows `separator` and the third `last`; of two, only `last`
        // is used.
        if (i > 0) names += i + 1 == built.size() ? last : separator;
        names += built[i]->name;
    }
    return names;
}

std::string builtInFontNames() {
    std::string names;
    for (const SheetFormat& format : kFormats) {
        if (!format.font || !format.builtIn()) continue;
        if (!names.empty()) names += ", ";
        names += format.listedAs;
    }
    return names;
}

std::string refusalOf(const SheetFormat& format) {
    const std::string name(format.name);
    if (format.font)
        return std::string(format.withArticle) + " " + std::string(format.thing) +
               ", and this cellpack was built without font support";
    const std::string file = std::string(format.withArticle) + " file";
    if (format.readable) return file + ", and this cellpack was built without " + name + " support";
    return file + ", not a sheet cellpack can read (" + whatThisBuildReads() +
           "): export or convert it";
}

std::string unknownFormatRefusal() {
    const std::vector<const SheetFormat*> built = builtInFormats();
    const std::string names = builtInFormatNames(" or ", " or ");
    // A build with BMP alone says "not a BMP file (no 'BM' signature)"; with PNG too, the names
    // stand in both places.
    const std::string signature = built.size() == 1 ? std::string(built[0]->signature) : names;
    return "not a " + names + " file (no " + signature + " signature)";
}

}  // namespace cellpack
