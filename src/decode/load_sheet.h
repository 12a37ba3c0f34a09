// SPDX-License-Identifier: MIT
// Loading a sheet in whichever format its first bytes show, by the table of
// sheet formats (decode/sheet_formats.h). The name of the file plays no
// part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/stream_path.h"
#include "image/byte_source.h"
#include "image/decoded_sheet.h"
#include "image/sheet_rows.h"

namespace cellpack {

struct SheetFormat;

// What renders a font into a sheet: the run's font source, which knows the
// options a font needs (src/font, called from cli). Without one a font is
// refused like a format this build lacks.
using FontReader =
    std::function<Result<DecodedSheet>(ByteSource& source, const SheetFormat& format)>;

// Reads and decodes `sheet`: the file at its path (a file, a pipe or a
// device), or standard input for "-". Failures to open or read it are
// reported like malformed content.
Result<DecodedSheet> loadSheet(const StreamPath& sheet, const FontReader& fonts = {});

// A sheet opened once for whichever way of reading it suits: its rows a
// band at a time, where it is a regular file of a format (and a form of it)
// whose rows can be read in any order, or the whole sheet decoded.
class OpenedSheet {
public:
    virtual ~OpenedSheet() = default;
    // The band reader, or nullptr when the sheet is to be decoded whole: a
    // stream, a format or form read front to back, a file that cannot be
    // opened or is refused (decodeWhole then gives the failure).
    virtual SheetRows* rows() = 0;
    // The whole sheet, as loadSheet gives it, from the same open file.
    virtual Result<DecodedSheet> decodeWhole() = 0;
};

// Opens `sheet` as loadSheet reads it (a font through `fonts`); with
// `bands` false, never for bands.
std::unique_ptr<OpenedSheet> openSheet(const StreamPath& sheet, bool bands,
                                       const FontReader& fonts = {});

// The same for a file that is already open, such as standard input: a
// regular file is read from its start, a pipe from where it stands.
Result<DecodedSheet> readSheet(std::FILE* file, const FontReader& fonts = {});

// The same for a whole file held in memory.
Result<DecodedSheet> decodeSheet(const std::uint8_t* data, std::size_t size,
                                 const FontReader& fonts = {});

// The formats this build reads, for --version: "BMP, PNG" or "BMP".
std::string imageFormatsBuiltIn();

// The fonts this build reads, for --version; empty without fonts.
std::string fontFormatsBuiltIn();

// True when this build reads and writes PNG.
bool pngBuiltIn();

}  // namespace cellpack
