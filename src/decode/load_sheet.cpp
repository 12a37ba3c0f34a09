// SPDX-License-Identifier: MIT
#include "decode/load_sheet.h"

#include <algorithm>

#include "decode/sheet_formats.h"
#include "image/byte_source.h"
#include "platform/file_probe.h"

namespace cellpack {
namespace {

// Reads the first bytes and hands the source to the decoder of the format
// they show, or refuses the file with the table's words.
Result<DecodedSheet> decodeSource(ByteSource& source, const FontReader& fonts) {
    if (Status read = source.readStreamUpTo(kSignatureWindow); !read) return fail(read.error());
    const std::size_t window =
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kSignatureWindow));
    Result<const std::uint8_t*> start = source.view(0, window);
    if (!start) return fail(start.error());
    if (window == 0) return fail("the file is empty");
    const SheetFormat* format = recogniseSheetFormat(FirstBytes{*start, window});
    if (format == nullptr) return fail(unknownFormatRefusal());
    if (!format->builtIn()) return fail(refusalOf(*format));
    if (format->font) {
        if (!fonts) return fail(refusalOf(*format));
        return fonts(source, *format);
    }
    return format->decode(source);
}

}  // namespace

Result<DecodedSheet> loadSheet(const StreamPath& sheet, const FontReader& fonts) {
    if (sheet.isStream()) return readSheet(platform::binaryStandardInput(), fonts);
    return decodeFileAt(sheet.c_str(),
                        [&](ByteSource& source) { return decodeSource(source, fonts); });
}

Result<DecodedSheet> readSheet(std::FILE* file, const FontReader& fonts) {
    return decodeOpenFile(file, [&](ByteSource& source) { return decodeSource(source, fonts); });
}

Result<DecodedSheet> decodeSheet(const std::uint8_t* data, std::size_t size,
                                 const FontReader& fonts) {
    ByteSource source = ByteSource::fromMemory(data, size);
    return decodeSource(source, fonts);
}

std::string imageFormatsBuiltIn() {
    return builtInFormatNames(", ", ", ");
}

std::string fontFormatsBuiltIn() {
    return builtInFontNames();
}

bool pngBuiltIn() {
    const SheetFormat* png = findSheetFormat("PNG");
    return png != nullptr && png->builtIn();
}

}  // namespace cellpack
