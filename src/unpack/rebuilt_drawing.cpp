// SPDX-License-Identifier: MIT
#include "unpack/rebuilt_drawing.h"

#include <algorithm>

#include "encode/image_files/bmp_canvas.h"
#if CELLPACK_HAS_PNG
#include "encode/image_files/png_encoder.h"
#endif

namespace cellpack {
namespace {

// The default key, top of the key column first: separator, codes 3 to 0.
const KeyColours kDefaultKey;

// The separator and the four codes.
constexpr std::int32_t kKeyEntries = 5;

Colour colourOfCode(const KeyColours& key, int code) {
    switch (code) {
        case 3:
            return key.code3;
        case 2:
            return key.code2;
        case 1:
            return key.code1;
        default:
            return key.code0;
    }
}

// Row 0 and column 0 pixels that are not marks need a colour other than the
// separator's; code 0's is as good as any (they belong to no cell), unless
// it is the separator's too, when code 3's must do.
Colour markGapColour(const KeyColours& key) {
    return key.code0 != key.separator ? key.code0 : key.code3;
}

// The grid lines inside the sheet (the columns and rows of the marks) in
// the guide colour, so the artist sees where each cell ends. They belong
// to no cell, and the guide colour is none of the key's, so they change
// nothing that cellpack reads.
template <class Canvas>
void drawGuides(Canvas& canvas, const SheetModel& model, Colour guide) {
    const std::int32_t keyX = model.width - 1;
    for (const std::int32_t x : model.grid.columnSeparators) {
        if (x == 0) continue;
        for (std::int32_t y = x == keyX ? kKeyEntries : 1; y < model.height; ++y)
            canvas.set(x, y, guide);
    }
    for (const std::int32_t y : model.grid.rowSeparators) {
        if (y == 0) continue;
        for (std::int32_t x = 1; x < model.width; ++x)
            if (x != keyX || y >= kKeyEntries) canvas.set(x, y, guide);
    }
}

// The sheet around the cells, into a BMP, palette indexes for a PNG or
// pixels in memory: the separator everywhere, the guides, the marks and
// the key.
template <class Canvas>
void drawFrame(Canvas& canvas, const SheetModel& model) {
    const KeyColours& key = model.key;
    const SheetGrid& grid = model.grid;
    canvas.fill(key.separator);
    drawGuides(canvas, model, guideColour(key));

    // Row 0 and column 0: marks in the separator colour, a gap colour between.
    const Colour gap = markGapColour(key);
    for (std::int32_t x = 0; x < model.width; ++x) canvas.set(x, 0, gap);
    for (std::int32_t y = 0; y < model.height; ++y) canvas.set(0, y, gap);
    for (const std::int32_t x : grid.columnSeparators) canvas.set(x, 0, key.separator);
    for (const std::int32_t y : grid.rowSeparators) canvas.set(0, y, key.separator);

    // The key column, which is also the last column mark.
    const std::int32_t keyX = model.width - 1;
    canvas.set(keyX, 1, key.code3);
    canvas.set(keyX, 2, key.code2);
    canvas.set(keyX, 3, key.code1);
    canvas.set(keyX, 4, key.code0);
}

// The rebuilt sheet of a packed file: the frame, then every record.
template <class Canvas>
void drawInto(Canvas& canvas, const SheetModel& model, const CellFile& file) {
    drawFrame(canvas, model);
    const KeyColours& key = model.key;
    const SheetGrid& grid = model.grid;
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        const CellInterior interior = cellInterior(grid, record.index);
        const std::int32_t left = interior.left + record.minx;
        const std::int32_t top = interior.top + record.miny;
        for (std::int32_t y = 0; y < record.height; ++y)
            for (std::int32_t x = 0; x < record.width; ++x)
                canvas.set(left + x, top + y, colourOfCode(key, cellRecordPixel(&record, x, y)));
    }
}

// A sheet as pixels in memory.
class PixelCanvas {
public:
    PixelCanvas(std::int32_t width, std::int32_t height) {
        bitmap_.width = width;
        bitmap_.height = height;
        bitmap_.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }

    void set(std::int32_t x, std::int32_t y, Colour colour) {
        bitmap_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap_.width) +
                       static_cast<std::size_t>(x)] = colour;
    }

    void fill(Colour colour) { std::fill(bitmap_.pixels.begin(), bitmap_.pixels.end(), colour); }

    Bitmap take() { return std::move(bitmap_); }

private:
    Bitmap bitmap_;
};

#if CELLPACK_HAS_PNG
// A sheet as indexes into the five key colours, for an 8-bit palette PNG.
class IndexCanvas {
public:
    IndexCanvas(std::int32_t width, std::int32_t height, const KeyColours& key) {
        image_.width = width;
        image_.height = height;
        image_.palette = {key.separator, key.code3, key.code2,
                          key.code1,     key.code0, guideColour(key)};
        image_.indexes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }

    void set(std::int32_t x, std::int32_t y, Colour colour) {
        image_.indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                       static_cast<std::size_t>(x)] = indexOf(colour);
    }

    void fill(Colour colour) {
        std::fill(image_.indexes.begin(), image_.indexes.end(), indexOf(colour));
    }

    const PaletteImage& image() const { return image_; }

private:
    std::uint8_t indexOf(Colour colour) const {
        const auto at = std::find(image_.palette.begin(), image_.palette.end(), colour);
        return static_cast<std::uint8_t>(at - image_.palette.begin());
    }

    PaletteImage image_;
};
#endif

}  // namespace

Colour guideColour(const KeyColours& key) {
    // Light cyan, else other light colours seldom in a key: six of them,
    // so the five key colours always leave one.
    static constexpr Colour kCandidates[] = {0x00FFFF80u, 0x0080FFFFu, 0x00FF80FFu,
                                             0x0080FF80u, 0x00FFC080u, 0x0080C0FFu};
    for (const Colour candidate : kCandidates) {
        if (candidate != key.separator && candidate != key.code3 && candidate != key.code2 &&
            candidate != key.code1 && candidate != key.code0)
            return candidate;
    }
    return kCandidates[0];
}

Bitmap drawSheetPixels(const SheetModel& model, std::span<const DrawnCell> cells) {
    PixelCanvas canvas(model.width, model.height);
    drawFrame(canvas, model);
    for (const DrawnCell& cell : cells) {
        const CellInterior interior = cellInterior(model.grid, cell.index);
        for (std::int32_t y = 0; y < cell.height; ++y)
            for (std::int32_t x = 0; x < cell.width; ++x) {
                const std::uint8_t code =
                    cell.codes[static_cast<std::size_t>(y) * static_cast<std::size_t>(cell.width) +
                               static_cast<std::size_t>(x)];
                if (code != kEmptyPixel)
                    canvas.set(interior.left + cell.left + x, interior.top + cell.top + y,
                               colourOfCode(model.key, code));
            }
    }
    return canvas.take();
}

std::vector<std::uint8_t> sheetPixelsBmp(const Bitmap& sheet) {
    BmpCanvas canvas(sheet.width, sheet.height);
    for (std::int32_t y = 0; y < sheet.height; ++y)
        for (std::int32_t x = 0; x < sheet.width; ++x) canvas.set(x, y, pixelAt(sheet, x, y));
    return canvas.take();
}

Result<std::vector<std::uint8_t>> sheetPixelsPng(const Bitmap& sheet, const KeyColours& key) {
#if CELLPACK_HAS_PNG
    IndexCanvas canvas(sheet.width, sheet.height, key);
    for (std::int32_t y = 0; y < sheet.height; ++y)
        for (std::int32_t x = 0; x < sheet.width; ++x) canvas.set(x, y, pixelAt(sheet, x, y));
    return encodePalettePng(canvas.image());
#else
    (void)sheet;
    (void)key;
    return fail("this cellpack was built without PNG support");
#endif
}

std::vector<std::uint8_t> drawSheet(const SheetModel& model, const CellFile& file) {
    BmpCanvas canvas(model.width, model.height);
    drawInto(canvas, model, file);
    return canvas.take();
}

Result<std::vector<std::uint8_t>> drawSheetPng(const SheetModel& model, const CellFile& file) {
#if CELLPACK_HAS_PNG
    IndexCanvas canvas(model.width, model.height, model.key);
    drawInto(canvas, model, file);
    return encodePalettePng(canvas.image());
#else
    (void)model;
    (void)file;
    return fail("this cellunpack was built without PNG support");
#endif
}

std::vector<std::uint8_t> drawSheet(const CellFile& file, const SheetPlan& plan) {
    return drawSheet(rebuiltModel(file, plan, kDefaultKey), file);
}

Result<std::vector<std::uint8_t>> drawSheetPng(const CellFile& file, const SheetPlan& plan) {
    return drawSheetPng(rebuiltModel(file, plan, kDefaultKey), file);
}

}  // namespace cellpack
