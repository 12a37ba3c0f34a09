// SPDX-License-Identifier: MIT
#include "encode/annotated/overlays.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "encode/annotated/cell_numbers.h"

namespace cellpack::annotated {
namespace {

// Sheet coordinates to picture coordinates.
struct Blocks {
    std::int32_t scale;
    std::int32_t left;
    std::int32_t top;

    // The first picture column of a sheet pixel's block; with scale 4 and left 10, sheet column 3
    // covers 22 to 25.
    std::int32_t x(std::int32_t sheetX) const { return left + sheetX * scale; }
    std::int32_t y(std::int32_t sheetY) const { return top + sheetY * scale; }
    Rect area(std::int32_t sheetX, std::int32_t sheetY, std::int32_t width,
              std::int32_t height) const {
        // Right and bottom are the start of the next block, so they are exclusive and adjoining
        // areas meet without a gap.
        return {x(sheetX), y(sheetY), x(sheetX + width), y(sheetY + height)};
    }
    // From scale 3 on, the pixel at the centre of a block is the sheet
    // pixel's own and no overlay line covers it.
    bool centre(std::int32_t px, std::int32_t py) const {
        // The centre offset is scale / 2 in both directions: 1 at scale 3, 2 at scale 4.
        return scale >= 3 && (px - left) % scale == scale / 2 && (py - top) % scale == scale / 2;
    }
};

Rect grown(Rect rect, std::int32_t by) {
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// Each pixel of the font as a `magnify` x `magnify` square.
template <class Pixel>
void drawText(Canvas<Pixel>& canvas, const PixelFont& font, std::int32_t x, std::int32_t y,
              std::string_view text, Pixel ink, std::int32_t magnify = 1) {
    for (const char c : text) {
        // Bit 0 of a row is the leftmost column. Clear bits are skipped, so whatever was drawn
        // before shows between the strokes.
        const std::uint16_t* rows = font.glyph(c);
        for (std::int32_t gy = 0; gy < font.height; ++gy)
            for (std::int32_t gx = 0; gx < font.width; ++gx) {
                if ((rows[gy] >> gx & 1) == 0) continue;
                if (magnify == 1)
                    canvas.set(x + gx, y + gy, ink);
                else
                    canvas.fill({x + gx * magnify, y + gy * magnify, x + (gx + 1) * magnify,
                                 y + (gy + 1) * magnify},
                                ink);
            }
        // The blank column between characters is magnified too: a font 5 wide at magnify 2 steps
        // by 12 pixels.
        x += font.advance() * magnify;
    }
}

// Growing the interior by the line's own width puts the whole outline outside it, so the cell's
// pixels stay visible. The + 1 steps over the separator on which the corner lies.
template <class Pixel>
void drawInteriorOutline(Canvas<Pixel>& canvas, const Blocks& blocks, const GridCell& cell,
                         const Inks<Pixel>& inks) {
    const Rect interior = blocks.area(cell.cornerX + 1, cell.cornerY + 1, cell.width, cell.height);
    const std::int32_t width = outlineWidth(blocks.scale);
    canvas.frame(grown(interior, width), width, inks[Role::CellOutline]);
}

// The box's outline, or the cross of an empty cell.
template <class Pixel>
void drawBox(Canvas<Pixel>& canvas, const Blocks& blocks, const GridCell& cell, const CellBox& box,
             const Inks<Pixel>& inks) {
    // Box coordinates count from the cell's interior, so the separator's + 1 comes on top of them.
    // At scale 1 a sheet pixel is a single picture pixel and a line inside the box would hide its
    // edge pixels, so the frame goes one pixel outside; at larger scales it runs within the edge
    // blocks.
    if (!box.empty()) {
        const Rect drawn = blocks.area(cell.cornerX + 1 + box.minx, cell.cornerY + 1 + box.miny,
                                       box.width, box.height);
        if (blocks.scale == 1)
            canvas.frame(grown(drawn, 1), 1, inks[Role::BoxOutline]);
        else
            canvas.frame(drawn, outlineWidth(blocks.scale), inks[Role::BoxOutline]);
        return;
    }
    if (cell.width <= 0 || cell.height <= 0) return;
    const Rect interior = blocks.area(cell.cornerX + 1, cell.cornerY + 1, cell.width, cell.height);
    // Shifting a diagonal sideways pushes its ends past the interior, so columns are clipped here.
    // Rows need no test, since both ends lie between the top and the last row. Block centres are
    // left out so that the sheet's own colour still shows through the cross.
    const auto keep = [&](std::int32_t x, std::int32_t y) {
        return x >= interior.left && x < interior.right && !blocks.centre(x, y);
    };
    // As wide as the outlines: the one-pixel lines side by side.
    const std::int32_t width = outlineWidth(blocks.scale);
    // Runs exactly `width` times, around the true diagonal: d is 0 for width 1, -1 and 0 for width
    // 2, and -1 to 1 for width 3.
    for (std::int32_t d = -(width / 2); d < width - width / 2; ++d) {
        canvas.line(interior.left + d, interior.top, interior.right - 1 + d, interior.bottom - 1,
                    inks[Role::CellOutline], keep);
        canvas.line(interior.right - 1 + d, interior.top, interior.left + d, interior.bottom - 1,
                    inks[Role::CellOutline], keep);
    }
}

// The number's plate stands at the grid crossing above and left of the
// cell, where CellNumbers finds it whole and in view.
template <class Pixel>
void drawCellNumber(Canvas<Pixel>& canvas, const Blocks& blocks, const GridCell& cell,
                    const CellNumbers& numbers, const PixelFont& font, const Inks<Pixel>& inks) {
    if (numbers.of(cell.number) != Numbering::Drawn) return;
    Rect plate = numbers.plate(cell);
    // CellNumbers measures from the sheet's corner, so the plate is moved by the sheet's position
    // in the picture before it is filled.
    plate = {plate.left + blocks.left, plate.top + blocks.top, plate.right + blocks.left,
             plate.bottom + blocks.top};
    canvas.fill(plate, inks[Role::Frame]);
    // The offset of 1 uses the border that plate() adds. The text stays unmagnified because the
    // plate is measured for plain glyphs; a larger text would run out of it.
    drawText(canvas, font, plate.left + 1, plate.top + 1, std::to_string(cell.number),
             inks[Role::Text]);
}

template <class Pixel>
void drawTicks(Canvas<Pixel>& canvas, const Blocks& blocks, const SheetGrid& grid,
               const Inks<Pixel>& inks) {
    // Each tick is as wide as its separator's block and fills the margin from the picture's edge
    // to the sheet, so it lines up with the grid line at every scale.
    for (const std::int32_t x : grid.columnSeparators)
        canvas.fill({blocks.x(x), 0, blocks.x(x + 1), blocks.top}, inks[Role::Text]);
    for (const std::int32_t y : grid.rowSeparators)
        canvas.fill({0, blocks.y(y), blocks.left, blocks.y(y + 1)}, inks[Role::Text]);
}

template <class Pixel>
void drawKeyLabels(Canvas<Pixel>& canvas, const PictureLayout& layout, const Blocks& blocks,
                   const PixelFont& font, const Inks<Pixel>& inks) {
    const std::int32_t sheetRight = layout.sheetLeft + layout.sheetWidth;
    const std::int32_t magnify = layout.textScale;
    const std::int32_t side = font.height * magnify;
    // The layout makes one top per key pixel the sheet really has, at most kKeyEntries, so a short
    // sheet gets fewer labels and k stays within the inks and the label texts.
    for (std::size_t k = 0; k < layout.keyLabelTops.size(); ++k) {
        const std::int32_t top = layout.keyLabelTops[k];
        const std::int32_t left = layout.keyLabelLeft;
        // The middle of sheet row k, rounded up the picture: at scale 8 it is 3 pixels below the
        // block's top. The leader slopes from there when the labels are stacked closer or wider
        // than the rows.
        const std::int32_t pixelMiddle =
            blocks.y(static_cast<std::int32_t>(k)) + (blocks.scale - 1) / 2;
        canvas.line(sheetRight, pixelMiddle, left - 2, top + side / 2, inks[Role::Text],
                    [](std::int32_t, std::int32_t) { return true; });
        canvas.frame({left, top, left + side, top + side}, magnify, inks[Role::Text]);
        const Shades<Pixel> shades = inks.key[k];
        // Starts and ends `magnify` pixels in, which keeps the swatch's border from being painted
        // over.
        for (std::int32_t y = top + magnify; y < top + side - magnify; ++y)
            for (std::int32_t x = left + magnify; x < left + side - magnify; ++x) {
                // Squares are counted from the sheet's corner, not the swatch's, so the pattern
                // continues the sheet's grid of squares. With squares of 4, the offset (9, 5)
                // gives 2 + 1 = 3, which is odd and takes the dark shade.
                const std::int32_t parity = ((x - layout.sheetLeft) / layout.checkerSquare +
                                             (y - layout.sheetTop) / layout.checkerSquare) &
                                            1;
                canvas.set(x, y, parity != 0 ? shades.onDark : shades.onLight);
            }
        // The gap and the text grow with `magnify` just as layoutPicture reckons them when it sets
        // the picture's width; change both together.
        drawText(canvas, font, left + side + kSwatchGap * magnify, top, kKeyLabels[k],
                 inks[Role::Text], magnify);
    }
}

template <class Pixel>
void drawRings(Canvas<Pixel>& canvas, const Blocks& blocks, const Bitmap& sheet,
               const std::vector<Place>& ringed, const Inks<Pixel>& inks) {
    for (const Place& place : ringed) {
        // The same bounds test as in the CellNumbers constructor. If the two differed, a number
        // could be left out for a ring that is not drawn, or be covered by one that is.
        if (place.x < 0 || place.y < 0 || place.x >= sheet.width || place.y >= sheet.height)
            continue;
        const Rect block = blocks.area(place.x, place.y, 1, 1);
        // Against the block from scale 3 on, one pixel away below.
        const std::int32_t reach = ringReach(blocks.scale);
        // At scale 8 the reach is 2, giving a 12 x 12 frame 2 thick that touches the 8 x 8 block.
        // At scale 1 it is a 5 x 5 frame 1 thick, with one pixel free around the block.
        canvas.frame(grown(block, reach), blocks.scale >= 3 ? reach : 1, inks[Role::Warning]);
    }
}

}  // namespace

// The top and bottom strips take the full width and the side strips only the sheet's rows, so the
// four do not overlap and the sheet area stays untouched.
template <class Pixel>
void drawFrame(Canvas<Pixel>& canvas, const PictureLayout& layout, Pixel frame) {
    const Rect sheet = layout.sheetArea();
    canvas.fill({0, 0, layout.width, sheet.top}, frame);
    canvas.fill({0, sheet.top, sheet.left, sheet.bottom}, frame);
    canvas.fill({sheet.right, sheet.top, layout.width, sheet.bottom}, frame);
    canvas.fill({0, sheet.bottom, layout.width, layout.height}, frame);
}

// Each later step draws over the earlier ones: the rings over everything
// so that no warning hides, the legend alone in its own part.
template <class Pixel>
void drawOverlays(Canvas<Pixel>& canvas, const PictureLayout& layout,
                  const AnnotationRequest& request, const PixelFont& font,
                  const Inks<Pixel>& inks) {
    const Blocks blocks{layout.scale, layout.sheetLeft, layout.sheetTop};
    // Both request.model and request.sheet are dereferenced without a test, so the caller must set
    // them.
    const SheetModel& model = *request.model;
    // Null for a cell that has no entry in `boxes`; such a cell gets neither a box nor a cross. A
    // negative number turns into a huge index and also ends up there.
    const auto boxOf = [&](std::int32_t number) -> const CellBox* {
        const auto at = static_cast<std::size_t>(number);
        return at < model.boxes.size() ? &model.boxes[at] : nullptr;
    };
    // Every box after every interior outline: at scale 1 a box outline may
    // lie on a grid line, where it shows that the box reaches the edge.
    forEachCell(model.grid,
                [&](const GridCell& cell) { drawInteriorOutline(canvas, blocks, cell, inks); });
    forEachCell(model.grid, [&](const GridCell& cell) {
        if (const CellBox* box = boxOf(cell.number)) drawBox(canvas, blocks, cell, *box, inks);
    });
    drawTicks(canvas, blocks, model.grid, inks);
    // Takes the same ring list and scale as drawRings below, so its verdicts match the rings that
    // get drawn. The plates come after outlines and boxes because they must cover those lines to
    // be readable.
    const CellNumbers numbers(model.grid, *request.sheet, request.ringed, layout.scale, font);
    forEachCell(model.grid, [&](const GridCell& cell) {
        drawCellNumber(canvas, blocks, cell, numbers, font, inks);
    });
    drawKeyLabels(canvas, layout, blocks, font, inks);
    drawRings(canvas, blocks, *request.sheet, request.ringed, inks);
    for (std::size_t n = 0; n < layout.legendLines.size(); ++n)
        drawText(canvas, font, kBand,
                 layout.legendTop + static_cast<std::int32_t>(n) * layout.linePitch,
                 layout.legendLines[n], inks[Role::Text], layout.textScale);
}

// The template bodies live in this source file, so other files can link only to the pixel types
// named here: 8 bits and 32 bits. A further type needs its own pair of lines.
template void drawFrame(Canvas<std::uint8_t>&, const PictureLayout&, std::uint8_t);
template void drawFrame(Canvas<std::uint32_t>&, const PictureLayout&, std::uint32_t);
template void drawOverlays(Canvas<std::uint8_t>&, const PictureLayout&, const AnnotationRequest&,
                           const PixelFont&, const Inks<std::uint8_t>&);
template void drawOverlays(Canvas<std::uint32_t>&, const PictureLayout&, const AnnotationRequest&,
                           const PixelFont&, const Inks<std::uint32_t>&);

}  // namespace cellpack::annotated
