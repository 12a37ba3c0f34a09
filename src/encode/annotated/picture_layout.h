// SPDX-License-Identifier: MIT
// Where everything goes in the picture: the magnified sheet, the margins,
// the key labels and the wrapped legend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "encode/annotated/annotate.h"
#include "encode/annotated/canvas.h"
#include "encode/annotated/font.h"

namespace cellpack::annotated {

inline constexpr std::int32_t kBand = 6;     // the margin above and left of the sheet
inline constexpr std::int32_t kKeyGap = 10;  // from the sheet to the key labels' swatches
inline constexpr std::int32_t kSwatchGap = 3;
inline constexpr std::int32_t kMinLegendChars = 80;
// The legend and the key labels stay readable when the picture is shown
// this many pixels wide: their glyphs are magnified by whole pixels so
// that a glyph pixel shows at least one pixel wide there.
inline constexpr std::int32_t kShownWidth = 1000;
// Beyond this the sheet itself is past reading at that width; the cap
// keeps the legend of every warning within the picture's limits.
inline constexpr std::int32_t kMaxTextScale = 6;
inline constexpr std::int32_t kKeyEntries = 5;
inline constexpr const char* kKeyLabels[kKeyEntries] = {"separator", "code 3", "code 2", "code 1",
                                                        "code 0"};

// How wide the outlines of the cells and the boxes, and the empty cells'
// crosses, are at `scale`: a fifth of a sheet pixel, at least 1, so that
// they stay in view when a large picture is shown smaller. That leaves the
// centre pixel of each block clear from scale 3 on.
constexpr std::int32_t outlineWidth(std::int32_t scale) {
    return scale / 5 > 1 ? scale / 5 : 1;
}

struct PictureLayout {
    std::int32_t scale = 1;
    std::int32_t sheetLeft = kBand;  // where sheet pixel (0, 0)'s block starts
    std::int32_t sheetTop = kBand;
    std::int32_t sheetWidth = 0;  // the magnified sheet's size
    std::int32_t sheetHeight = 0;
    std::int32_t checkerSquare = 4;
    // How many picture pixels a side each pixel of the font takes in the
    // legend and the key labels: the least that keeps the picture within
    // textScale * kShownWidth pixels wide. The cell numbers keep 1.
    std::int32_t textScale = 1;
    std::int32_t linePitch = 0;  // from one line of text to the next
    // The key labels: one for each key pixel the sheet holds, each a swatch
    // of the magnified font's height and the label's text beside it.
    std::int32_t keyLabelLeft = 0;
    std::vector<std::int32_t> keyLabelTops;
    std::int32_t legendTop = 0;
    std::vector<std::string> legendLines;  // wrapped, in the font's characters
    std::int32_t width = 0;                // the whole picture
    std::int32_t height = 0;

    Rect sheetArea() const {
        return {sheetLeft, sheetTop, sheetLeft + sheetWidth, sheetTop + sheetHeight};
    }
};

// Fails when the picture would pass the image limits.
Result<PictureLayout> layoutPicture(const Bitmap& sheet, const std::vector<std::string>& legend,
                                    std::int32_t scale, const PixelFont& font);

// `text` as lines of at most `maxChars` characters the font has: broken at
// the last space that fits (a word too long for a line at the line's end),
// each line after the first indented by two spaces. Every UTF-8 sequence
// outside ASCII becomes one '?', every control character a space.
std::vector<std::string> wrapText(const std::string& text, std::int32_t maxChars);

}  // namespace cellpack::annotated
