// SPDX-License-Identifier: MIT
#include "encode/annotated/picture_layout.h"

#include <algorithm>

#include "image/image_limits.h"

namespace cellpack::annotated {
namespace {

// The frame, the key's labels and the legend lie around the magnified
// sheet, which alone is held to the limits of an image: a sheet of the
// largest size cellpack reads still gets its picture at scale 1. The
// margin is far more than the legend of every warning at once needs.
constexpr std::int64_t kMaxPictureSide = kMaxSide + 4096;

// Leaves one byte for each character shown, which lets wrapText count bytes as columns. The two
// bytes C3 A9 of an accented e become one '?': the first is not a continuation byte and the second
// is dropped. The result is no longer than the input.
std::string fontCharacters(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // A UTF-8 sequence's first byte stands for all of it.
            if ((byte & 0xC0) != 0x80) shown.push_back('?');
        } else {
            shown.push_back(byte < kFirstGlyph || byte > kLastGlyph ? ' ' : c);
        }
    }
    return shown;
}

std::int32_t keyLabelTop(std::int32_t entry, std::int32_t scale, std::int32_t sheetTop,
                         std::int32_t textHeight, std::int32_t pitch) {
    // Beside its pixel when the pixels are as tall as a line, else stacked.
    if (scale >= pitch) return sheetTop + entry * scale + (scale - textHeight) / 2;
    return sheetTop + entry * pitch;
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, std::int32_t maxChars) {
    const std::string shown = fontCharacters(text);
    // A limit under 8 counts as 8, so the two-space indent leaves at least 6 characters and every
    // pass moves forward.
    const auto limit = static_cast<std::size_t>(std::max(maxChars, 8));
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::string indent;
    while (shown.size() - start + indent.size() > limit) {
        const std::size_t room = limit - indent.size();
        // The search begins one past the last column that fits, since a space there ends a full
        // line. With a limit of 8, "one two three" is cut at the space at 7 and gives "one two"
        // and "  three".
        std::size_t cut = shown.rfind(' ', start + room);
        // A space at or before the line's start would give no text to put on it, so the word is
        // split where the room ends.
        if (cut == std::string::npos || cut <= start) cut = start + room;
        lines.push_back(indent + shown.substr(start, cut - start));
        start = cut;
        while (start < shown.size() && shown[start] == ' ') ++start;
        indent = "  ";
    }
    lines.push_back(indent + shown.substr(start));
    return lines;
}

Result<PictureLayout> layoutPicture(const Bitmap& sheet, const std::vector<std::string>& legend,
                                    std::int32_t scale, const PixelFont& font) {
    PictureLayout layout;
    layout.scale = scale;
    const std::int64_t sheetWidth = std::int64_t{sheet.width} * scale;
    const std::int64_t sheetHeight = std::int64_t{sheet.height} * scale;
    if (const Status limits = checkImageLimits(sheetWidth, sheetHeight); !limits)
        return fail(limits.error());
    layout.sheetWidth = static_cast<std::int32_t>(sheetWidth);
    layout.sheetHeight = static_cast<std::int32_t>(sheetHeight);
    layout.checkerSquare = scale >= 8 ? scale / 2 : 4;
    std::int32_t labelChars = 0;
    for (const char* label : kKeyLabels)
        labelChars = std::max(labelChars, static_cast<std::int32_t>(std::string(label).size()));
    // The key labels' part grows with the text and the rest does not, so
    // the least text scale m with rest + m * labels <= m * kShownWidth
    // (up to kMaxTextScale).
    const std::int32_t sheetRight = layout.sheetLeft + layout.sheetWidth;
    layout.keyLabelLeft = sheetRight + kKeyGap;
    const std::int64_t rest = layout.keyLabelLeft + kBand;
    const std::int64_t labels = font.height + kSwatchGap + font.textWidth(labelChars);
    const std::int64_t room = kShownWidth - labels;
    layout.textScale = static_cast<std::int32_t>(
        std::clamp<std::int64_t>((rest + room - 1) / room, 1, kMaxTextScale));
    const std::int32_t m = layout.textScale;
    const std::int32_t textHeight = font.height * m;
    const std::int32_t advance = font.advance() * m;
    layout.linePitch = (font.height + 2) * m;

    std::int32_t labelsBottom = layout.sheetTop;
    const std::int32_t keyPixels = sheet.width > 0 ? std::min(sheet.height, kKeyEntries) : 0;
    for (std::int32_t k = 0; k < keyPixels; ++k) {
        layout.keyLabelTops.push_back(
            keyLabelTop(k, scale, layout.sheetTop, textHeight, layout.linePitch));
        labelsBottom = layout.keyLabelTops.back() + textHeight;
    }
    const std::int32_t sheetPartWidth = static_cast<std::int32_t>(rest + labels * m);

    const std::int32_t maxChars =
        std::max(kMinLegendChars, (sheetPartWidth - 2 * kBand + m) / advance);
    std::size_t longest = 0;
    for (const std::string& line : legend)
        for (std::string& wrapped : wrapText(line, maxChars)) {
            longest = std::max(longest, wrapped.size());
            layout.legendLines.push_back(std::move(wrapped));
        }
    const std::int64_t legendWidth =
        2 * kBand + std::int64_t{font.textWidth(static_cast<std::int32_t>(longest))} * m;
    layout.legendTop = std::max(layout.sheetTop + layout.sheetHeight, labelsBottom) + kBand;
    const std::int64_t lines = static_cast<std::int64_t>(layout.legendLines.size());
    const std::int64_t height =
        layout.legendTop + (lines > 0 ? lines * layout.linePitch - 2 * m + kBand : 0);
    const std::int64_t width = std::max<std::int64_t>(sheetPartWidth, legendWidth);
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return fail("its legend would make it " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    layout.width = static_cast<std::int32_t>(width);
    layout.height = static_cast<std::int32_t>(height);
    return layout;
}

}  // namespace cellpack::annotated
