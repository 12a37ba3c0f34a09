// SPDX-License-Identifier: MIT
// The sheet's own pixels in the picture, each an s x s block: an opaque
// pixel in its colour, a transparent one as the checkerboard, a partly
// transparent one blended over the checkerboard.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/annotated/canvas.h"
#include "encode/annotated/colours.h"
#include "encode/annotated/picture_layout.h"
#include "image/bitmap.h"

namespace cellpack::annotated {

// A pixel as shown on the checkerboard's light and its dark squares; the
// two are the same for an opaque colour.
template <class Pixel>
struct Shades {
    Pixel onLight;
    Pixel onDark;
};

// The palette of a picture of at most 256 colours: the kRoleCount added
// colours first (in the order of Role), then the sheet's, one entry per
// opaque colour and two per partly transparent one (over either square); a
// transparent pixel takes the checkerboard's own entries.
struct SheetPalette {
    std::vector<Colour> palette;
    // For each entry, the entry of the same sheet colour on a dark square:
    // itself for opaque colours.
    std::array<std::uint8_t, 256> onDark{};
    std::vector<Colour> colours;          // the sheet's distinct colours
    std::vector<std::uint8_t> onLight;    // the entry of each of them on a light square
    std::vector<std::uint8_t> checkered;  // for each sheet row, 1 when it has a pixel not opaque

    Shades<std::uint8_t> shadesOf(Colour colour) const;
};

// The sheet's palette indexes, on light squares, as rows of `stride` bytes
// from `out`: the sheet area of the canvas at scale 1, a buffer of the
// sheet's size above. False when the sheet's colours and `roles` need more
// than 256 entries.
bool indexSheet(const Bitmap& sheet, const std::array<Colour, kRoleCount>& roles, std::uint8_t* out,
                std::size_t stride, SheetPalette& palette);

// The RGBA shades of any colour.
Shades<std::uint32_t> rgbaShades(Colour colour);

// Fills the layout's sheet area from the indexes that indexSheet wrote (at
// scale 1, in place).
void drawSheetLayer(Canvas<std::uint8_t>& canvas, const PictureLayout& layout,
                    const SheetPalette& palette, const std::uint8_t* indexes, std::size_t stride,
                    std::int32_t sheetWidth, std::int32_t sheetHeight);
// Fills the layout's sheet area straight from the sheet.
void drawSheetLayer(Canvas<std::uint32_t>& canvas, const PictureLayout& layout,
                    const Bitmap& sheet);

}  // namespace cellpack::annotated
