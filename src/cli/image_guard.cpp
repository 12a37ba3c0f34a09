// SPDX-License-Identifier: MIT
#include "cli/image_guard.h"

#include <algorithm>
#include <vector>

#include "decode/sheet_formats.h"
#include "encode/annotated/picture_mark.h"
#include "platform/file_probe.h"

namespace cellpack {
namespace {

std::vector<std::uint8_t> startOf(const OutputFile& output, std::size_t count = kSignatureWindow) {
    if (output.path.isStream()) return {};
    return platform::startOfRegularFile(output.path.c_str(), count);
}

// How the refusal names what the run would have written there.
std::string expectedContent(const OutputFile& output) {
    return output.what == "packed file" ? "packed cell file" : output.what;
}

// The picture of --annotate replaces only an earlier picture: an image
// without the mark is someone's drawing.
Status refuseToReplaceDrawing(const OutputFile& picture) {
    const std::vector<std::uint8_t> start = startOf(picture, kPictureMarkWindow);
    const std::string format = imageFormatOf(start);
    if (format.empty() || carriesPictureMark(start)) return {};
    return fail(picture.path.shown() + " is a " + format +
                " image that cellpack did not draw, so cellpack does not replace it with the "
                "picture");
}

}  // namespace

std::string imageFormatOf(std::span<const std::uint8_t> bytes) {
    const FirstBytes start{bytes.data(), std::min(bytes.size(), kSignatureWindow)};
    const SheetFormat* format = recogniseSheetFormat(start);
    return format == nullptr ? std::string() : std::string(format->name);
}

Status refuseToReplaceImages(std::span<const OutputFile> outputs) {
    for (const OutputFile& output : outputs) {
        if (output.role == "--annotate") {
            if (Status replaceable = refuseToReplaceDrawing(output); !replaceable)
                return replaceable;
            continue;
        }
        const std::string format = imageFormatOf(startOf(output));
        if (format.empty()) continue;
        std::string message = output.path.shown() + " is a " + format + " image, not a " +
                              expectedContent(output) + ", so cellpack does not replace it";
        if (output.role == "OUT") message += " (are SHEET and OUT in the right order?)";
        return fail(std::move(message));
    }
    return {};
}

Status refuseToReplaceNonSheet(const OutputFile& sheet) {
    const std::vector<std::uint8_t> start = startOf(sheet);
    if (start.empty()) return {};
    const std::string format = imageFormatOf(start);
    if (format == "BMP" || format == "PNG") return {};
    const std::string what =
        format.empty() ? "not a BMP or PNG image" : "a " + format + " image, not a BMP or PNG";
    return fail(sheet.path.shown() + " is " + what +
                ", so cellunpack does not replace it with a sheet (are PACKED and SHEET in the "
                "right order?)");
}

}  // namespace cellpack
