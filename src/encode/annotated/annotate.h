// SPDX-License-Identifier: MIT
// The annotated picture: a PNG of the sheet magnified, with what cellpack
// read from it drawn over it, so the artist sees the grid, the cells, their
// trimmed boxes and the pixels the warnings name.
//
// What is where, at scale s (each sheet pixel an s x s block):
// - The sheet starts 6 pixels from the left and the top. The margins are
//   in a dark frame colour; the top and left bands hold a tick in the text
//   colour in line with every mark of row 0 and of column 0.
// - Transparent pixels show a light checkerboard (white and light grey
//   squares of 4 pixels, s / 2 from scale 8 on) aligned to the sheet's
//   corner. Partly transparent pixels show blended over that checkerboard.
// - The outlines are w = max(1, s / 5) pixels wide (outlineWidth). Every
//   cell's interior is outlined in blue w picture pixels outside it, which
//   lie on the grid lines around it. Every trimmed box is outlined in amber
//   along the inside of its edge pixels; at scale 1, one pixel outside them
//   instead, so the drawing stays whole. An empty cell has a blue cross
//   from corner to corner, w pixels wide. Blue and amber give way to other
//   colours where the key's colours, cellunpack's guide colour, the rings'
//   colour or the grid lines' own colours lie near them (overlayColours).
// - Each cell's number stands on a frame-coloured plate at the crossing of
//   the grid lines above and left of it, where the plate fits within the
//   cell and those grid lines and no ring covers it; a cell 0 pixels wide
//   or high has none (cell_numbers.h).
// - Right of the sheet, the five key pixels are labelled "separator" and
//   "code 3" to "code 0", each with a swatch of its colour and a leader
//   line to its pixel.
// - The key labels and the legend are in the pixel font magnified m times,
//   m the least whole number (at most 6) that keeps the picture within
//   m * 1000 pixels wide: shown 1,000 pixels wide, it still reads.
// - Every ringed pixel has a square ring in the warning colour round its
//   block: max(1, s / 4) pixels thick against the block from scale 3 on, a
//   1-pixel ring one pixel away at scale 1 and 2.
// - Below it all, the legend lines, wrapped at spaces to the picture's
//   width (at least 80 characters), in the text colour; the last of them
//   names the cells whose number the picture leaves out.
// From scale 3 on, every overlay inside the sheet leaves the centre pixel
// of each block (s / 2, s / 2 into it) alone, except the cell number plates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/bitmap.h"
#include "sheet/layout.h"
#include "sheet/sheet_model.h"

namespace cellpack {

inline constexpr std::int32_t kMaxAnnotationScale = 32;
// The default scale keeps the magnified sheet within this many pixels a side.
inline constexpr std::int32_t kAnnotationSide = 4096;

struct AnnotationRequest {
    const Bitmap* sheet = nullptr;      // the decoded sheet
    const SheetModel* model = nullptr;  // its key, grid and boxes
    std::vector<Place> ringed;          // sheet pixels a warning names
    std::vector<std::string> legend;    // lines under the picture
    std::int32_t scale = 0;             // 1 to 32; 0 picks defaultAnnotationScale
};

// The PNG file's bytes: an 8-bit palette PNG when the picture has at most
// 256 colours, else RGBA. Fails for a scale outside 0 to 32, a picture
// beyond the image limits, or a build without PNG support.
Result<std::vector<std::uint8_t>> drawAnnotatedSheet(const AnnotationRequest& request);

// The cells that have pixels but whose number the picture at `scale` (0 for
// the default) leaves out, for want of room or under a ring, in order: the
// legend names them instead. Empty in a build without PNG support.
std::vector<std::int32_t> cellsWithoutNumber(const Bitmap& sheet, const SheetModel& model,
                                             const std::vector<Place>& ringed, std::int32_t scale);

// The largest scale, 1 to 32, at which a sheet of width x height pixels
// stays within kAnnotationSide pixels a side; 1 when none does. The margins
// and the legend come on top.
std::int32_t defaultAnnotationScale(std::int32_t width, std::int32_t height);

}  // namespace cellpack
