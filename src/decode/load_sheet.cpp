// SPDX-License-Identifier: MIT
#include "decode/load_sheet.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// A sheet file, open once: the file, and the source its rows read through,
// which must live as long as they do.
class SheetFile final : public OpenedSheet {
public:
    SheetFile(const StreamPath& sheet, FontReader fonts)
        : sheet_(sheet), fonts_(std::move(fonts)) {}

    // Opens the file and the band reader of its format, when it has one.
    void openRows() {
        Result<platform::OpenFile> file = platform::openForReading(sheet_.c_str());
        if (!file) return;
        file_ = std::move(*file);
        Result<ByteSource> source = ByteSource::fromFile(file_.get());
        if (!source || source->isStream()) return;
        source_ = std::make_unique<ByteSource>(std::move(*source));
        const std::size_t window =
            static_cast<std::size_t>(std::min<std::uint64_t>(source_->size(), kSignatureWindow));
        if (window == 0) return;
        Result<const std::uint8_t*> start = source_->view(0, window);
        if (!start) return;
        const SheetFormat* format = recogniseSheetFormat(FirstBytes{*start, window});
        if (format == nullptr || !format->builtIn() || format->openRows == nullptr) return;
        Result<std::unique_ptr<SheetRows>> rows = format->openRows(*source_);
        if (rows) rows_ = std::move(*rows);
    }

    SheetRows* rows() override { return rows_.get(); }

    Result<DecodedSheet> decodeWhole() override {
        // The band reader is done with either way: what it holds becomes
        // the whole sheet, or is freed before the sheet is decoded again.
        std::unique_ptr<SheetRows> rows = std::move(rows_);
        if (rows) {
            if (std::optional<DecodedSheet> held = rows->takeWhole()) return std::move(*held);
        }
        rows.reset();
        if (!file_ || sheet_.isStream()) return loadSheet(sheet_, fonts_);
        return decodeOpenFile(file_.get(),
                              [&](ByteSource& source) { return decodeSource(source, fonts_); });
    }

private:
    StreamPath sheet_;
    FontReader fonts_;
    platform::OpenFile file_;
    std::unique_ptr<ByteSource> source_;
    std::unique_ptr<SheetRows> rows_;
};

}  // namespace

std::unique_ptr<OpenedSheet> openSheet(const StreamPath& sheet, bool bands,
                                       const FontReader& fonts) {
    auto opened = std::make_unique<SheetFile>(sheet, fonts);
    if (bands && !sheet.isStream()) opened->openRows();
    return opened;
}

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
    // A table without PNG answers false here, as does an entry that is not built in.
    const SheetFormat* png = findSheetFormat("PNG");
    return png != nullptr && png->builtIn();
}

}  // namespace cellpack
