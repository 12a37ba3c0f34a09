// SPDX-License-Identifier: MIT
// What the picture draws around and over the sheet's pixels: the frame,
// the marks' ticks, the cell outlines, boxes, crosses and numbers, the key
// labels, the rings and the legend. See annotate.h for the look.
#pragma once

#include <array>
#include <cstdint>

#include "encode/annotated/annotate.h"
#include "encode/annotated/canvas.h"
#include "encode/annotated/colours.h"
#include "encode/annotated/font.h"
#include "encode/annotated/picture_layout.h"
#include "encode/annotated/sheet_layer.h"

namespace cellpack::annotated {

// The picture's pixel for each added colour, and how each key pixel shows.
template <class Pixel>
struct Inks {
    std::array<Pixel, kRoleCount> roles;
    std::array<Shades<Pixel>, kKeyEntries> key;

    Pixel operator[](Role role) const { return roles[static_cast<std::size_t>(role)]; }
};

// Fills everything outside the sheet area with the frame colour.
template <class Pixel>
void drawFrame(Canvas<Pixel>& canvas, const PictureLayout& layout, Pixel frame);

// Everything else, over the sheet layer and the frame.
template <class Pixel>
void drawOverlays(Canvas<Pixel>& canvas, const PictureLayout& layout,
                  const AnnotationRequest& request, const PixelFont& font, const Inks<Pixel>& inks);

}  // namespace cellpack::annotated
