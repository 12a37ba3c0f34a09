// SPDX-License-Identifier: MIT
#include "cli/image_guard.h"

#include <algorithm>
#include <vector>

#include "encode/annotated/picture_mark.h"
#include "platform/file_probe.h"
#include "report/run_messages.h"

namespace cellpack {
namespace {

std::vector<std::uint8_t> startOf(const OutputFile& output, std::size_t count = kSignatureWindow) {
    if (output.path.isStream()) return {};
    return platform::startOfRegularFile(output.path.c_str(), count);
}

// The formats a sheet is written in (the formats cellpack reads, built in
// or not), joined by " or ": "BMP or PNG".
std::string sheetFormatNames() {
    std::string names;
    for (const SheetFormat& format : sheetFormats()) {
        if (!format.readable || format.font) continue;
        if (!names.empty()) names += " or ";
        names += format.name;
    }
    return names;
}

// The picture of --annotate replaces only an earlier picture: an image
// without the mark is someone's drawing.
Status refuseToReplaceDrawing(const OutputFile& picture) {
    const std::vector<std::uint8_t> start = startOf(picture, kPictureMarkWindow);
    const SheetFormat* format = imageFormatOf(start);
    if (format == nullptr || carriesPictureMark(start)) return {};
    return fail(drawingNotReplaced(picture, format->withArticle));
}

}  // namespace

const SheetFormat* imageFormatOf(std::span<const std::uint8_t> bytes) {
    return recogniseSheetFormat(FirstBytes{bytes.data(), std::min(bytes.size(), kSignatureWindow)});
}

Status refuseToReplaceImages(std::span<const OutputFile> outputs) {
    for (const OutputFile& output : outputs) {
        if (output.role == OutputRole::Annotate) {
            if (Status replaceable = refuseToReplaceDrawing(output); !replaceable)
                return replaceable;
            continue;
        }
        const SheetFormat* format = imageFormatOf(startOf(output));
        if (format == nullptr) continue;
        // The generated sheet replaces an earlier one, a BMP or PNG.
        if (output.role == OutputRole::SheetOut && format->readable && !format->font) continue;
        return fail(imageNotReplaced(
            output, std::string(format->withArticle) + " " + std::string(format->thing)));
    }
    return {};
}

Status refuseToReplaceNonSheet(const OutputFile& sheet) {
    const std::vector<std::uint8_t> start = startOf(sheet);
    if (start.empty()) return {};
    const SheetFormat* format = imageFormatOf(start);
    if (format != nullptr && format->readable && !format->font) return {};
    const std::string whatItIs =
        format == nullptr ? std::string()
                          : std::string(format->withArticle) + " " + std::string(format->thing);
    return fail(nonSheetNotReplaced(sheet, whatItIs, sheetFormatNames()));
}

}  // namespace cellpack
