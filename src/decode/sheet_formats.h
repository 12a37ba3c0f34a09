// SPDX-License-Identifier: MIT
// The sheet formats cellpack knows by their first bytes, one row each: the
// formats it reads, and those that sheets are often saved in by mistake,
// which are recognised only to be refused by name, so that the user knows
// what to export or convert. The refusals, cellpack's --help, both tools'
// --version and the fuzz targets all take the formats from this table.
//
// Adding a format is its folder under src/decode, its row in
// sheet_formats.cpp and its CMake target (cellpack_sheet_format in
// src/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "image/byte_source.h"
#include "image/sheet_rows.h"

namespace cellpack {

// The first bytes of a file, as far as they were read.
struct FirstBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    // True when `bytes` stand at offset `at`.
    bool hold(std::string_view bytes, std::size_t at = 0) const {
        return size >= at + bytes.size() && std::memcmp(data + at, bytes.data(), bytes.size()) == 0;
    }
};

// Enough first bytes to tell every format of the table apart.
inline constexpr std::size_t kSignatureWindow = 16;

struct SheetFormat {
    std::string_view name;  // as messages name it: "PNG"
    // The name with its article before it, the article going by how the
    // name is spoken, not by its first letter: "a PNG", "an Aseprite".
    std::string_view withArticle;
    bool (*recognise)(FirstBytes start);
    // cellpack reads this format, in a build that has its decoder; false for
    // the formats that are only recognised to be refused.
    bool readable = false;
    // The decoder, or nullptr when this build lacks it.
    SourceDecoder decode = nullptr;
    // The signature as the refusal of an unknown file names it when this is
    // the one format a build reads: 'BM'.
    std::string_view signature;
    // Whether the decoder can give transparent pixels: a BMP's alpha is
    // never read, so every BMP pixel is opaque.
    bool transparency = false;
    // A font, which the font source (src/font) renders into a sheet instead
    // of a decoder reading one: its glyphs need the run's --size and
    // --codes, so the caller of loadSheet hands the source its reader.
    bool font = false;
    // For a font: whether this build has the font source (CELLPACK_FONTS).
    bool fontSource = false;
    // What a file of it is, as messages name it after withArticle: "image",
    // "font", or "file" for a container that may hold a font.
    std::string_view thing = "image";
    // How --version lists a font format: its name, or for a container what
    // it is read for ("gzip-compressed PCF").
    std::string_view listedAs;
    // Opens the rows of a file of this format for reading a band at a time
    // (nullptr when the format has no such reader, or an answer of nullptr
    // for a file of it that must be decoded whole).
    Result<std::unique_ptr<SheetRows>> (*openRows)(ByteSource& source) = nullptr;

    bool builtIn() const { return decode != nullptr || fontSource; }
};

// Every row, the formats cellpack reads first.
std::span<const SheetFormat> sheetFormats();

// The first row that recognises `start`, or nullptr.
const SheetFormat* recogniseSheetFormat(FirstBytes start);

// The row of that name in any letter case ("png" finds PNG), or nullptr.
const SheetFormat* findSheetFormat(std::string_view name);

// The names of the fonts this build reads, in table order, joined by ", ":
// "TrueType, OpenType, ..."; empty in a build without fonts.
std::string builtInFontNames();

// The names of the image formats this build reads, in table order, joined
// by `separator` and, before the last, by `last`: "BMP, PNG", "BMP or PNG".
std::string builtInFormatNames(std::string_view separator, std::string_view last);

// Why a file recognised as `format` is not decoded: a format cellpack does
// not read, or one this build was made without.
std::string refusalOf(const SheetFormat& format);

// Why a file that no row recognises is refused.
std::string unknownFormatRefusal();

}  // namespace cellpack
