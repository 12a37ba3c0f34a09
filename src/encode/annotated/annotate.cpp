// SPDX-License-Identifier: MIT
// The picture in three layers: the sheet's pixels into the sheet area, the
// frame around it, then the overlays. A sheet of at most 256 colours with
// the added ones (nearly every sheet) is drawn as palette indexes, a byte a
// pixel, and written as a palette PNG; any other as RGBA, which libpng
// takes straight from the canvas.
#include "encode/annotated/annotate.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "encode/annotated/canvas.h"
#include "encode/annotated/cell_numbers.h"
#include "encode/annotated/colours.h"
#include "encode/annotated/font.h"
#include "encode/annotated/overlays.h"
#include "encode/annotated/picture_layout.h"
#include "encode/annotated/picture_mark.h"
#include "encode/annotated/sheet_layer.h"
#include "encode/image_files/png_encoder.h"
#include "image/pixel_store.h"

namespace cellpack {
namespace {

using annotated::Canvas;
using annotated::Inks;
using annotated::kKeyEntries;
using annotated::kRoleCount;
using annotated::PictureLayout;
using annotated::PixelFont;

// The distinct colours of the ringed pixels, the first few of them.
std::vector<Colour> ringedColours(const Bitmap& sheet, const std::vector<Place>& ringed) {
    // At most 16 colours go on to overlayColours. The search for duplicates is linear, so the cap
    // also keeps a long list of ringed pixels cheap: each place is compared with 15 colours at the
    // most, and the loop ends at the sixteenth.
    constexpr std::size_t kMost = 16;
    std::vector<Colour> colours;
    for (const Place& place : ringed) {
        const Colour colour = pixelAt(sheet, place.x, place.y);
        // A kOutsideImage value neither takes up one of the 16 slots nor reaches overlayColours.
        if (colour == kOutsideImage ||
            std::find(colours.begin(), colours.end(), colour) != colours.end())
            continue;
        colours.push_back(colour);
        if (colours.size() == kMost) break;
    }
    return colours;
}

// A colour's position here is its role's number, which both drawing paths use as the index into
// inks.roles, so the order must follow annotated::Role. A role added there without a colour here
// would still compile and silently get a zero value.
std::array<Colour, kRoleCount> roleColours(const AnnotationRequest& request) {
    const annotated::OverlayColours picked =
        annotated::overlayColours(request.model->key, ringedColours(*request.sheet, request.ringed),
                                  annotated::gridLineColours(*request.sheet, request.model->grid));
    return {annotated::kFrameColour, annotated::kTextColour, annotated::kCheckerLight,
            annotated::kCheckerDark, picked.cellOutline,     picked.boxOutline,
            picked.warning};
}

// The position is the index into inks.key: 0 for the separator, then 1 to 4 for code 3 down to
// code 0.
std::array<Colour, kKeyEntries> keyColours(const KeyColours& key) {
    return {key.separator, key.code3, key.code2, key.code1, key.code0};
}

// Expects the sheet layer to be on the canvas already, since the overlays go on top of it. The
// frame comes before them because ticks, labels and legend stand in the margins it fills.
template <class Pixel>
void drawAroundSheet(Canvas<Pixel>& canvas, const PictureLayout& layout,
                     const AnnotationRequest& request, const PixelFont& font,
                     const Inks<Pixel>& inks) {
    annotated::drawFrame(canvas, layout, inks[annotated::Role::Frame]);
    annotated::drawOverlays(canvas, layout, request, font, inks);
}

// Every picture carries the mark, so a later run may replace it.
Result<std::vector<std::uint8_t>> written(PngRows rows) {
    // `rows` is a copy, but its pixel pointer still refers to the caller's canvas, which has to
    // live until the encoder returns.
    rows.texts.push_back({std::string(kPictureMarkKeyword), std::string(kPictureMarkText)});
    Result<std::vector<std::uint8_t>> png = encodePngRows(rows, PngEffort::Fastest);
    if (!png) return fail("cannot write the picture: " + png.error());
    return png;
}

// Borrows `pixels` without copying them. The stride counts bytes, and canvas rows have no padding:
// a picture 1000 pixels wide has a stride of 1000 as palette indexes and 4000 as RGBA.
PngRows pngRows(const PictureLayout& layout, const std::uint8_t* pixels, std::size_t pixelBytes) {
    PngRows rows;
    rows.width = layout.width;
    rows.height = layout.height;
    rows.pixels = pixels;
    rows.stride = static_cast<std::size_t>(layout.width) * pixelBytes;
    return rows;
}

// Nothing when the sheet has too many colours for a palette. At scale 1
// the sheet's indexes go straight into the canvas; above, into a buffer of
// the sheet's size that the sheet layer magnifies.
std::optional<Result<std::vector<std::uint8_t>>> drawPalettePicture(
    const AnnotationRequest& request, const PictureLayout& layout, const PixelFont& font,
    const std::array<Colour, kRoleCount>& roles) {
    const Bitmap& sheet = *request.sheet;
    Canvas<std::uint8_t> canvas(layout.width, layout.height);
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> buffer;
    // The sheet's top left pixel within the canvas. With both offsets 6 and a canvas 900 wide,
    // sheet pixel (2, 1) at scale 1 lands at 7 * 900 + 8 = 6308.
    std::uint8_t* indexes = canvas.row(layout.sheetTop) + layout.sheetLeft;
    std::size_t stride = static_cast<std::size_t>(layout.width);
    if (layout.scale > 1) {
        buffer.resize(static_cast<std::size_t>(sheet.width) *
                      static_cast<std::size_t>(sheet.height));
        indexes = buffer.data();
        stride = static_cast<std::size_t>(sheet.width);
    }
    annotated::SheetPalette palette;
    // An empty optional means only "use RGBA instead", and the canvas begun here is dropped. A
    // failure to encode comes back as a filled optional holding the error.
    if (!annotated::indexSheet(sheet, roles, indexes, stride, palette)) return std::nullopt;
    // At scale 1 `indexes` points into `canvas` itself, so source and destination are the same
    // memory.
    annotated::drawSheetLayer(canvas, layout, palette, indexes, stride, sheet.width, sheet.height);

    Inks<std::uint8_t> inks;
    // A role's ink is its own number, which relies on indexSheet giving the roles the first
    // palette entries in the order of `roles`.
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        inks.roles[static_cast<std::size_t>(role)] = static_cast<std::uint8_t>(role);
    const auto key = keyColours(request.model->key);
    // Needs the palette indexSheet filled, and has to come before the palette is moved into
    // `rows`.
    for (std::size_t k = 0; k < key.size(); ++k) inks.key[k] = palette.shadesOf(key[k]);
    drawAroundSheet(canvas, layout, request, font, inks);
    PngRows rows = pngRows(layout, canvas.bytes(), 1);
    rows.palette = std::move(palette.palette);
    return written(rows);
}

Result<std::vector<std::uint8_t>> drawRgbaPicture(const AnnotationRequest& request,
                                                  const PictureLayout& layout,
                                                  const PixelFont& font,
                                                  const std::array<Colour, kRoleCount>& roles) {
    // Inks here are the pixels themselves: red 0x12, green 0x34, blue 0x56 becomes 0xFF563412 on a
    // little-endian machine, stored as bytes 12 34 56 FF.
    Inks<std::uint32_t> inks;
    for (std::size_t role = 0; role < roles.size(); ++role)
        inks.roles[role] = annotated::rgbaPixel(roles[role]);
    const auto key = keyColours(request.model->key);
    for (std::size_t k = 0; k < key.size(); ++k) inks.key[k] = annotated::rgbaShades(key[k]);

    Canvas<std::uint32_t> canvas(layout.width, layout.height);
    annotated::drawSheetLayer(canvas, layout, *request.sheet);
    drawAroundSheet(canvas, layout, request, font, inks);
    return written(pngRows(layout, canvas.bytes(), 4));
}

}  // namespace

// The result is also empty for a scale outside 0 to 32, which drawAnnotatedSheet refuses, so empty
// does not prove that every number fits.
std::vector<std::int32_t> cellsWithoutNumber(const Bitmap& sheet, const SheetModel& model,
                                             const std::vector<Place>& ringed, std::int32_t scale) {
    const Result<PixelFont>& font = annotated::builtInFont();
    if (!font || scale < 0 || scale > kMaxAnnotationScale) return {};
    // Resolves 0 just as drawAnnotatedSheet does, so that the list matches the picture drawn from
    // the same sheet, model and rings.
    if (scale == 0) scale = defaultAnnotationScale(sheet.width, sheet.height);
    return annotated::CellNumbers(model.grid, sheet, ringed, scale, *font).leftOut();
}

Result<std::vector<std::uint8_t>> drawAnnotatedSheet(const AnnotationRequest& request) {
    if (request.sheet == nullptr || request.model == nullptr)
        return fail("no sheet to draw the picture of");
    // 0 passes, as the request for the default scale.
    if (request.scale < 0 || request.scale > kMaxAnnotationScale)
        return fail("the scale of the picture must be 1 to 32, not " +
                    std::to_string(request.scale));
    const Result<PixelFont>& font = annotated::builtInFont();
    if (!font) return fail(font.error());
    const Bitmap& sheet = *request.sheet;
    // For a 500 x 300 sheet the default is 8: 8 * 500 = 4000 stays within 4096, while 9 * 500 =
    // 4500 does not.
    const std::int32_t scale =
        request.scale != 0 ? request.scale : defaultAnnotationScale(sheet.width, sheet.height);
    Result<PictureLayout> layout = annotated::layoutPicture(sheet, request.legend, scale, *font);
    if (!layout)
        return fail("at scale " + std::to_string(scale) +
                    " the picture would be too large: " + layout.error());

    const std::array<Colour, kRoleCount> roles = roleColours(request);
    // Tests whether a palette picture was attempted to the end, not whether it succeeded: an
    // encoding error is returned as it is, without a second try in RGBA.
    if (auto picture = drawPalettePicture(request, *layout, *font, roles))
        return std::move(*picture);
    return drawRgbaPicture(request, *layout, *font, roles);
}

}  // namespace cellpack
