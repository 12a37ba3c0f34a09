// SPDX-License-Identifier: MIT
// The annotated picture, decoded again with the project's PNG reader: its
// size at each scale, the sheet's own pixels at the centre of their blocks,
// the checkerboard under transparent pixels, the outlines where the grid
// and the boxes put them, the rings, the legend's text, and the choice of
// the warning colour.
#include "encode/annotated/annotate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_fixture.h"
#include "decode/load_sheet.h"
#include "decode/png/png_decoder.h"
#include "encode/annotated/colours.h"
#include "encode/annotated/font.h"
#include "encode/annotated/picture_layout.h"
#include "encode/annotated/picture_mark.h"
#include "encode/annotated/warning_rings.h"
#include "png_writer.h"
#include "report/picture_legend.h"
#include "sheet/sheet_model.h"
#include "sheet_text.h"

namespace cellpack::testing {
namespace {

using annotated::kCheckerDark;
using annotated::kCheckerLight;
using annotated::kFrameColour;
using annotated::kTextColour;

// The sheet's pixel (0, 0) starts here in every picture.
constexpr std::int32_t kOrigin = 6;

SheetModel modelOf(const Bitmap& sheet) {
    SheetProgress quiet;
    return readSheetModel(sheet, quiet);
}

// A sheet with the model read from it, and what the picture is asked for.
struct Fixture {
    Bitmap sheet;
    SheetModel model;
    std::vector<Place> ringed;
    std::vector<std::string> legend;

    Fixture(Bitmap bitmap, std::vector<Place> places = {}, std::vector<std::string> lines = {})
        : sheet(std::move(bitmap)), ringed(std::move(places)), legend(std::move(lines)) {
        model = modelOf(sheet);
    }

    AnnotationRequest request(std::int32_t scale) const {
        AnnotationRequest asked;
        asked.sheet = &sheet;
        asked.model = &model;
        asked.ringed = ringed;
        asked.legend = legend;
        asked.scale = scale;
        return asked;
    }
};

// Three cells in a row: a ring of code 2 (cell 0), a stroke of code 3 with
// a red pixel at (8, 2) (cell 1), and an empty cell (cell 2); the key on
// the last column line.
std::vector<std::string> threeCellsText() {
    return {
        ".----.----.----.",  //
        "-.22.-.33.-....3",  //
        "-2..2-.3?.-....2",  //
        "-2..2-.33.-....1",  //
        "-.22.-....-....0",  //
        "-....-....-....-",  //
        "-....-.3..-....-",  //
        ".----.----.----.",  //
    };
}

Colour& pixelRef(Bitmap& bitmap, std::int32_t x, std::int32_t y) {
    return bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + x)];
}

// The three cells with the hole of the ring transparent and its top left
// corner half-transparent black.
constexpr Colour kHalfBlack = colourOf(0, 0, 0, 128);
Bitmap threeCellsWithAlpha() {
    Bitmap sheet = bitmapOf(threeCellsText());
    for (std::int32_t y = 2; y <= 3; ++y)
        for (std::int32_t x = 2; x <= 3; ++x) pixelRef(sheet, x, y) = kTransparent;
    pixelRef(sheet, 1, 1) = kHalfBlack;
    return sheet;
}

// One cell of 22 x 12 pixels, every pixel a colour of its own: too many
// colours for a palette picture.
Bitmap manyColours() {
    const std::int32_t width = 24;
    const std::int32_t height = 14;
    std::vector<std::string> rows(height, std::string(width, '-'));
    rows[0][0] = rows[0][width - 1] = rows[height - 1][0] = '.';
    for (std::size_t k = 0; k < 4; ++k) rows[1 + k][width - 1] = "3210"[k];
    Bitmap sheet = bitmapOf(rows);
    for (std::int32_t y = 1; y < height - 1; ++y)
        for (std::int32_t x = 1; x < width - 1; ++x)
            pixelRef(sheet, x, y) = colourOf(static_cast<std::uint32_t>(x * 11),
                                             static_cast<std::uint32_t>(y * 19), 77, 255);
    pixelRef(sheet, 3, 3) = kHalfBlack;
    return sheet;
}

// The three cells drawn in the outlines' own first colours, amber for code
// 3 and blue for code 2, and cellunpack's guide colour for code 1: the
// outlines take others.
Bitmap threeCellsInTheOutlinesColours() {
    Bitmap sheet = bitmapOf(threeCellsText());
    const KeyColours key;
    for (Colour& pixel : sheet.pixels) {
        if (pixel == key.code3)
            pixel = 0x0000B0FF;
        else if (pixel == key.code2)
            pixel = 0x00FF501E;
        else if (pixel == key.code1)
            pixel = annotated::kGuideColour;
    }
    return sheet;
}

Bitmap pictureOf(const AnnotationRequest& request, std::vector<std::uint8_t>* file = nullptr) {
    const Result<std::vector<std::uint8_t>> png = drawAnnotatedSheet(request);
    EXPECT_TRUE(png.ok()) << png.error();
    if (!png.ok()) return {};
    if (file != nullptr) *file = *png;
    Result<DecodedSheet> decoded = decodePng(png->data(), png->size());
    EXPECT_TRUE(decoded.ok()) << decoded.error();
    return std::move(decoded->bitmap);
}

// The PNG colour type from the IHDR chunk: 3 palette, 6 RGBA.
int colourType(const std::vector<std::uint8_t>& png) {
    return png.size() > 25 ? png[25] : -1;
}

// The rectangle of a cell number's plate, which covers the sheet: at the
// grid crossing above and left of the cell, one pixel round the digits.
struct Plate {
    std::int32_t left, top, right, bottom;
    bool holds(std::int32_t x, std::int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

// The plates of the cells numbered: those with pixels, whose plate fits
// within the cell and its grid lines and meets no ring of `ringed`.
std::vector<Plate> platesOf(const SheetModel& model, std::int32_t scale,
                            const std::vector<Place>& ringed = {}) {
    std::vector<Plate> plates;
    const SheetGrid& grid = model.grid;
    const std::int32_t reach = scale >= 3 ? std::max(1, scale / 4) : 2;
    for (std::int32_t n = 0; n < grid.cells; ++n) {
        const CellInterior cell = cellInterior(grid, n);
        const auto digits = static_cast<std::int32_t>(std::to_string(n).size());
        const std::int32_t width = 6 * digits - 1 + 2;
        if (cell.width <= 0 || cell.height <= 0) continue;
        if (width > (cell.width + 1) * scale || 11 > (cell.height + 1) * scale) continue;
        const std::int32_t x = kOrigin + (cell.left - 1) * scale;
        const std::int32_t y = kOrigin + (cell.top - 1) * scale;
        const Plate plate{x, y, x + width, y + 11};
        const bool ringedOver = std::any_of(ringed.begin(), ringed.end(), [&](const Place& p) {
            const std::int32_t left = kOrigin + p.x * scale - reach;
            const std::int32_t top = kOrigin + p.y * scale - reach;
            const std::int32_t side = scale + 2 * reach;
            return left < plate.right && plate.left < left + side && top < plate.bottom &&
                   plate.top < top + side;
        });
        if (!ringedOver) plates.push_back(plate);
    }
    return plates;
}

bool underPlate(const std::vector<Plate>& plates, std::int32_t x, std::int32_t y) {
    for (const Plate& plate : plates)
        if (plate.holds(x, y)) return true;
    return false;
}

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

struct SizeCase {
    const char* name;
    std::int32_t scale;
    std::vector<std::string> legend;
    std::int32_t width;
    std::int32_t height;
};

// The sheet is 16 x 8. Its right edge is followed by 81 pixels of key
// labels; below, the stacked key labels end at 59 (11 a line from 6) when
// the pixels are shorter than a line, and beside their pixels from scale 11
// on. The legend starts 6 below both, 11 a line, 6 below its last, and
// wraps at 80 characters or the picture's width.
void PrintTo(const SizeCase& size, std::ostream* out) {
    *out << size.name;
}

const SizeCase kSizes[] = {
    {"Scale1", 1, {}, 6 + 16 + 81, 59 + 6},
    {"Scale3", 3, {}, 6 + 48 + 81, 59 + 6},
    {"Scale16", 16, {}, 6 + 256 + 81, 6 + 128 + 6},
    {"OneLine", 3, {"hello"}, 135, 65 + 9 + 6},
    {"WrappedLine", 3, {std::string(100, 'x')}, 6 + 80 * 6 - 1 + 6, 65 + 11 + 9 + 6},
    {"TwoLines", 16, {"a", "b"}, 343, 140 + 11 + 9 + 6},
};

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, FollowsTheScaleTheKeyLabelsAndTheLegend) {
    const SizeCase& size = GetParam();
    const Fixture fixture(bitmapOf(threeCellsText()), {}, size.legend);
    const Bitmap picture = pictureOf(fixture.request(size.scale));
    EXPECT_EQ(picture.width, size.width);
    EXPECT_EQ(picture.height, size.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSize, ::testing::ValuesIn(kSizes), caseName<SizeCase>);

TEST(PictureSize, ScaleZeroIsTheDefaultScale) {
    // A 1 x 1 sheet: scale 32, one key label beside its pixel.
    const Fixture fixture(bitmapOf({"."}));
    const Bitmap picture = pictureOf(fixture.request(0));
    EXPECT_EQ(picture.width, 6 + 32 + 81);
    EXPECT_EQ(picture.height, 6 + 32 + 6);
}

TEST(DefaultScale, LargestThatKeepsTheSheetWithin4096PixelsASide) {
    struct Case {
        std::int32_t width, height, scale;
    };
    const Case cases[] = {
        {1, 1, 32},     {15, 13, 32}, {128, 100, 32}, {129, 1, 31},    {200, 300, 13},
        {2048, 100, 2}, {2049, 1, 1}, {4096, 1, 1},   {4097, 3841, 1}, {60000, 60000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultAnnotationScale(c.width, c.height), c.scale)
            << c.width << " x " << c.height;
}

// The sheets that show every overlay: palette and RGBA pictures.
struct SheetCase {
    const char* name;
    Bitmap (*sheet)();
    std::vector<Place> ringed;
    int colourType;
};

void PrintTo(const SheetCase& sheet, std::ostream* out) {
    *out << sheet.name;
}

const SheetCase kSheets[] = {
    {"ThreeCells", [] { return bitmapOf(threeCellsText()); }, {{8, 2}}, 3},
    {"ThreeCellsWithAlpha", threeCellsWithAlpha, {{8, 2}}, 3},
    {"InTheOutlinesColours", threeCellsInTheOutlinesColours, {{8, 2}}, 3},
    {"ManyColours", manyColours, {{15, 8}}, 6},
};

class Overlays : public ::testing::TestWithParam<SheetCase> {
protected:
    Overlays() : fixture_(GetParam().sheet(), GetParam().ringed) {}
    Fixture fixture_;
};

TEST_P(Overlays, PaletteOnlyWhenTheColoursFit) {
    std::vector<std::uint8_t> file;
    pictureOf(fixture_.request(2), &file);
    EXPECT_EQ(colourType(file), GetParam().colourType);
}

TEST_P(Overlays, CentrePixelsKeepTheSheetsColoursAwayFromThePlates) {
    for (const std::int32_t scale : {3, 4, 7}) {
        const Bitmap picture = pictureOf(fixture_.request(scale));
        const std::vector<Plate> plates = platesOf(fixture_.model, scale, fixture_.ringed);
        std::int32_t compared = 0;
        for (std::int32_t y = 0; y < fixture_.sheet.height; ++y)
            for (std::int32_t x = 0; x < fixture_.sheet.width; ++x) {
                const Colour colour = pixelAt(fixture_.sheet, x, y);
                const std::int32_t px = kOrigin + x * scale + scale / 2;
                const std::int32_t py = kOrigin + y * scale + scale / 2;
                if (colour >> 24 != 0 || underPlate(plates, px, py)) continue;
                EXPECT_EQ(pixelAt(picture, px, py), colour)
                    << "sheet (" << x << ", " << y << ") at scale " << scale;
                ++compared;
            }
        EXPECT_GT(compared, fixture_.sheet.width * fixture_.sheet.height / 2);
    }
}

// The colours the picture picks for a sheet whose ringed pixels are those
// of `ringed`.
annotated::OverlayColours coloursOf(const Fixture& fixture) {
    std::vector<Colour> ringed;
    for (const Place& place : fixture.ringed)
        ringed.push_back(pixelAt(fixture.sheet, place.x, place.y));
    return annotated::overlayColours(fixture.model.key, ringed,
                                     annotated::gridLineColours(fixture.sheet, fixture.model.grid));
}

// The outlines are annotated::outlineWidth(scale) wide: 1 up to scale 9,
// a fifth of the scale from 10 on; the box's one pixel outside it at scale 1.
TEST_P(Overlays, BoxesAreOutlinedAlongTheirEdgesAndInteriorsOnTheGridLines) {
    const annotated::OverlayColours colours = coloursOf(fixture_);
    // In colours of no key colour's ink, apart from the guide colour and
    // from each other (these sheets' blue grid lines, red pixel and green
    // ring leave no candidate apart from every key colour as well).
    const KeyColours& key = fixture_.model.key;
    for (const Colour outline : {colours.boxOutline, colours.cellOutline}) {
        for (const Colour ink : {key.separator, key.code3, key.code2, key.code1, key.code0})
            EXPECT_NE(outline, ink & 0x00FFFFFF) << std::hex << outline;
        for (const Colour near : {annotated::kGuideColour, colours.warning})
            EXPECT_GE(annotated::shownDistance(outline, near), annotated::kDistinctDistance)
                << std::hex << outline << " near " << near;
    }
    EXPECT_GE(annotated::shownDistance(colours.boxOutline, colours.cellOutline),
              annotated::kDistinctDistance);
    for (const std::int32_t scale : {1, 2, 3, 8, 10, 16, 32}) {
        const std::int32_t width = scale == 1 ? 1 : std::max(1, scale / 5);
        EXPECT_EQ(annotated::outlineWidth(scale), std::max(1, scale / 5));
        const Bitmap picture = pictureOf(fixture_.request(scale));
        const std::vector<Plate> plates = platesOf(fixture_.model, scale, fixture_.ringed);
        // Rings and plates are drawn over the outlines.
        const auto covered = [&](std::int32_t px, std::int32_t py) {
            if (underPlate(plates, px, py)) return true;
            for (const Place& place : fixture_.ringed) {
                const std::int32_t reach = std::max(2, scale / 4);
                const std::int32_t left = kOrigin + place.x * scale - reach;
                const std::int32_t top = kOrigin + place.y * scale - reach;
                if (px >= left && py >= top && px < left + scale + 2 * reach &&
                    py < top + scale + 2 * reach)
                    return true;
            }
            return false;
        };
        // The frame `width` pixels wide inward from the one given, in
        // `colour`, and the pixels next inward not.
        // An empty cell's cross reaches its interior's outline.
        const auto expectFrame = [&](std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom, Colour colour, const char* what,
                                     bool crossed = false) {
            for (std::int32_t in = 0; in <= width - (crossed ? 1 : 0); ++in) {
                const auto expect = [&](std::int32_t x, std::int32_t y) {
                    if (covered(x, y)) return;
                    if (in < width) {
                        EXPECT_EQ(pixelAt(picture, x, y), colour)
                            << what << " at (" << x << ", " << y << "), scale " << scale;
                    } else {
                        EXPECT_NE(pixelAt(picture, x, y), colour)
                            << what << " wider at (" << x << ", " << y << "), scale " << scale;
                    }
                };
                const std::int32_t l = left + in, t = top + in, r = right - in, b = bottom - in;
                if (l > r || t > b) break;
                for (std::int32_t x = l; x <= r; ++x) {
                    expect(x, t);
                    expect(x, b);
                }
                for (std::int32_t y = t; y <= b; ++y) {
                    expect(l, y);
                    expect(r, y);
                }
            }
        };
        for (std::int32_t n = 0; n < fixture_.model.grid.cells; ++n) {
            const CellInterior cell = cellInterior(fixture_.model.grid, n);
            const CellBox& box = fixture_.model.boxes[static_cast<std::size_t>(n)];
            const std::int32_t left = kOrigin + cell.left * scale;
            const std::int32_t top = kOrigin + cell.top * scale;
            if (!box.empty()) {
                // Along the inside of the box's edge pixels; one pixel
                // outside them at scale 1, which may lie on the interior's
                // outline.
                const std::int32_t out = scale == 1 ? 1 : 0;
                if (scale > 1 && (box.maxx - box.minx + 1) * scale > 2 * width &&
                    (box.maxy - box.miny + 1) * scale > 2 * width)
                    expectFrame(left + box.minx * scale - out, top + box.miny * scale - out,
                                left + (box.maxx + 1) * scale - 1 + out,
                                top + (box.maxy + 1) * scale - 1 + out, colours.boxOutline, "box");
                if (scale == 1) continue;
            }
            // The interior's outline, `width` pixels outside it, on the
            // grid lines; inward of it lie the sheet's pixels, outward the
            // rest of the grid line.
            expectFrame(left - width, top - width, left + cell.width * scale + width - 1,
                        top + cell.height * scale + width - 1, colours.cellOutline, "interior",
                        box.empty());
        }
    }
}

TEST_P(Overlays, RingedPixelsHaveTheWarningColourAroundThem) {
    for (const std::int32_t scale : {1, 2, 3, 8, 16}) {
        const Bitmap picture = pictureOf(fixture_.request(scale));
        const Colour warning = coloursOf(fixture_).warning;
        for (const Place& place : fixture_.ringed) {
            const std::int32_t thickness = scale >= 3 ? std::max(1, scale / 4) : 1;
            const std::int32_t gap = scale >= 3 ? 0 : 1;
            const std::int32_t left = kOrigin + place.x * scale - gap - thickness;
            const std::int32_t top = kOrigin + place.y * scale - gap - thickness;
            const std::int32_t side = scale + 2 * (gap + thickness);
            std::int32_t ring = 0;
            for (std::int32_t y = top; y < top + side; ++y)
                for (std::int32_t x = left; x < left + side; ++x) {
                    const bool inRing = x < left + thickness || x >= left + side - thickness ||
                                        y < top + thickness || y >= top + side - thickness;
                    if (!inRing) continue;
                    EXPECT_EQ(pixelAt(picture, x, y), warning)
                        << "(" << x << ", " << y << ") at scale " << scale;
                    ++ring;
                }
            EXPECT_EQ(ring, side * side - (side - 2 * thickness) * (side - 2 * thickness));
            // The pixel itself stays in view (at scale 2 its block may
            // be half under a box outline).
            if (scale == 2) continue;
            EXPECT_EQ(pixelAt(picture, kOrigin + place.x * scale + scale / 2,
                              kOrigin + place.y * scale + scale / 2),
                      pixelAt(fixture_.sheet, place.x, place.y));
        }
    }
}

TEST_P(Overlays, TicksMarkEveryMarkOfRowZeroAndColumnZero) {
    const std::int32_t scale = 3;
    const Bitmap picture = pictureOf(fixture_.request(scale));
    const SheetGrid& grid = fixture_.model.grid;
    for (std::int32_t x = 0; x < fixture_.sheet.width; ++x) {
        const bool mark =
            std::count(grid.columnSeparators.begin(), grid.columnSeparators.end(), x) > 0;
        EXPECT_EQ(pixelAt(picture, kOrigin + x * scale + 1, 2), mark ? kTextColour : kFrameColour)
            << "column " << x;
    }
    for (std::int32_t y = 0; y < fixture_.sheet.height; ++y) {
        const bool mark = std::count(grid.rowSeparators.begin(), grid.rowSeparators.end(), y) > 0;
        EXPECT_EQ(pixelAt(picture, 2, kOrigin + y * scale + 1), mark ? kTextColour : kFrameColour)
            << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, Overlays, ::testing::ValuesIn(kSheets), caseName<SheetCase>);

TEST(Transparency, TransparentPixelsShowTheCheckerboardAndPartlyTransparentOnesBlend) {
    const Fixture fixture(threeCellsWithAlpha());
    // At scale 8 the squares are 4 pixels, aligned to the sheet's corner,
    // so each pixel's block holds two of each, light at its top left.
    const Bitmap picture = pictureOf(fixture.request(8));
    const auto at = [&](std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
        return pixelAt(picture, kOrigin + 8 * x + dx, kOrigin + 8 * y + dy);
    };
    for (const auto& [x, y] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}}) {
        EXPECT_EQ(at(x, y, 2, 2), kCheckerLight);
        EXPECT_EQ(at(x, y, 5, 2), kCheckerDark);
        EXPECT_EQ(at(x, y, 2, 5), kCheckerDark);
        EXPECT_EQ(at(x, y, 5, 5), kCheckerLight);
    }
    // Half-transparent black over white and over #CCCCCC.
    EXPECT_EQ(at(1, 1, 2, 2), 0x007F7F7Fu);
    EXPECT_EQ(at(1, 1, 5, 2), 0x00666666u);
}

TEST(Transparency, AtScaleOneTheCheckerboardRunsOnAcrossPixels) {
    // A 12 x 12 transparent cell: 4-pixel squares, light where
    // (x / 4 + y / 4) is even from the sheet's corner.
    std::vector<std::string> rows(14, std::string(14, '-'));
    rows[0][0] = rows[0][13] = rows[13][0] = '.';
    for (std::size_t k = 0; k < 4; ++k) rows[1 + k][13] = "3210"[k];
    Bitmap sheet = bitmapOf(rows);
    for (std::int32_t y = 1; y < 13; ++y)
        for (std::int32_t x = 1; x < 13; ++x) pixelRef(sheet, x, y) = kTransparent;
    const Fixture fixture(std::move(sheet));
    const Bitmap picture = pictureOf(fixture.request(1));
    const std::vector<Plate> plates = platesOf(fixture.model, 1);
    for (std::int32_t y = 2; y < 12; ++y)
        for (std::int32_t x = 2; x < 12; ++x)
            if (!underPlate(plates, kOrigin + x, kOrigin + y)) {
                EXPECT_EQ(pixelAt(picture, kOrigin + x, kOrigin + y),
                          (x / 4 + y / 4) % 2 == 0 ? kCheckerLight : kCheckerDark)
                    << x << ", " << y;
            }
}

TEST(EmptyCells, HaveACrossThatSparesTheCentrePixels) {
    const Fixture fixture(bitmapOf(threeCellsText()));
    const Colour kCellOutlineColour = coloursOf(fixture).cellOutline;
    const std::int32_t scale = 3;
    const Bitmap picture = pictureOf(fixture.request(scale));
    // Cell 2's interior is x 11 to 14, y 1 to 6: 12 x 18 picture pixels.
    const std::int32_t left = kOrigin + 11 * scale;
    const std::int32_t top = kOrigin + 1 * scale;
    const std::int32_t right = left + 4 * scale - 1;
    const std::int32_t bottom = top + 6 * scale - 1;
    EXPECT_EQ(pixelAt(picture, right, top), kCellOutlineColour);
    EXPECT_EQ(pixelAt(picture, left, bottom), kCellOutlineColour);
    EXPECT_EQ(pixelAt(picture, right, bottom), kCellOutlineColour);
    std::int32_t crossed = 0;
    for (std::int32_t y = top; y <= bottom; ++y)
        for (std::int32_t x = left; x <= right; ++x)
            crossed += pixelAt(picture, x, y) == kCellOutlineColour;
    EXPECT_GE(crossed, 2 * 18 - 12);  // two lines of 18 rows, less the spared centres
}

TEST(EmptyCells, ACellZeroPixelsWideIsOutlinedAsADoubleLine) {
    // Marks at x = 0 and 1 make cell 0 zero pixels wide.
    const Fixture fixture(bitmapOf({
        "..---.",
        "-.3..3",
        "-....2",
        "-....1",
        "-....0",
        ".-----",
    }));
    ASSERT_EQ(fixture.model.grid.cells, 2);
    const Colour kCellOutlineColour = coloursOf(fixture).cellOutline;
    const std::int32_t scale = 4;
    const Bitmap picture = pictureOf(fixture.request(scale));
    // The outline's left and right edges, just outside x = 1's block edge.
    for (std::int32_t y = kOrigin + scale - 1; y <= kOrigin + 5 * scale; ++y)
        EXPECT_EQ(pixelAt(picture, kOrigin + scale - 1, y), kCellOutlineColour) << y;
}

// Eleven cells of 1 x 3 pixels in a row: at scale 4 a one-digit number's
// plate fits within a cell and its grid line, cell 10's does not.
std::vector<std::string> elevenNarrowCellsText() {
    std::vector<std::string> rows(5);
    for (std::int32_t x = 0; x < 22; ++x) rows[0].push_back(x % 2 == 0 ? '.' : '-');
    for (std::size_t y = 1; y <= 3; ++y)
        for (std::int32_t x = 0; x < 22; ++x) rows[y].push_back(x % 2 == 0 ? '-' : '3');
    rows[4] = std::string(22, '-');
    rows[4][0] = '.';
    const char key[] = ".3210";
    for (std::size_t y = 0; y < 5; ++y) rows[y].push_back(key[y]);
    return rows;
}

// A number is drawn whole on its plate or not at all: a cell with no room
// for it, or whose plate a ring would cover, is left out and named by
// cellsWithoutNumber (for the legend); a cell 0 pixels wide gets neither.
TEST(CellNumbers, DrawnWholeOrLeftOutAndNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> sheet;
        std::vector<Place> ringed;
        std::int32_t scale;
        std::vector<std::int32_t> leftOut;
        std::int32_t drawn;
    };
    const std::vector<std::string> zeroWide = {
        "..---.", "-.3..3", "-....2", "-....1", "-....0", ".-----",
    };
    const Case cases[] = {
        {"RoomAtScale3", threeCellsText(), {}, 3, {}, 3},
        {"NoRoomAtScale1", threeCellsText(), {}, 1, {0, 1, 2}, 0},
        // The mark at the crossing above and left of cell 1 is ringed.
        {"RingOverThePlate", threeCellsText(), {{5, 0}}, 3, {1}, 2},
        {"RingBesideThePlate", threeCellsText(), {{8, 6}}, 3, {}, 3},
        {"TwoDigitsTooWide", elevenNarrowCellsText(), {}, 4, {10}, 10},
        {"ZeroPixelsWide", zeroWide, {}, 4, {}, 1},
    };
    const Result<annotated::PixelFont>& font = annotated::builtInFont();
    ASSERT_TRUE(font.ok()) << font.error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixture fixture(bitmapOf(c.sheet), c.ringed);
        EXPECT_EQ(cellsWithoutNumber(fixture.sheet, fixture.model, c.ringed, c.scale), c.leftOut);
        const Bitmap picture = pictureOf(fixture.request(c.scale));
        const std::vector<Plate> plates = platesOf(fixture.model, c.scale, c.ringed);
        EXPECT_EQ(static_cast<std::int32_t>(plates.size()), c.drawn);
        // Every plate shows its whole number, every digit as the font has it.
        std::int32_t n = 0;
        for (const Plate& plate : plates) {
            for (; n < fixture.model.grid.cells; ++n) {
                const CellInterior cell = cellInterior(fixture.model.grid, n);
                if (kOrigin + (cell.left - 1) * c.scale == plate.left &&
                    kOrigin + (cell.top - 1) * c.scale == plate.top)
                    break;
            }
            const std::string digits = std::to_string(n);
            for (std::size_t d = 0; d < digits.size(); ++d) {
                const std::uint16_t* rows = font->glyph(digits[d]);
                for (std::int32_t y = 0; y < font->height; ++y)
                    for (std::int32_t x = 0; x < font->width; ++x) {
                        const std::int32_t px =
                            plate.left + 1 + static_cast<std::int32_t>(d) * font->advance() + x;
                        EXPECT_EQ(pixelAt(picture, px, plate.top + 1 + y) == kTextColour,
                                  (rows[y] >> x & 1) != 0)
                            << "cell " << n << " digit " << d << " at (" << x << ", " << y << ")";
                    }
            }
            ++n;
        }
        // Where no plate is, no number: the crossing shows no text colour.
        for (std::int32_t cell = 0; cell < fixture.model.grid.cells; ++cell) {
            const CellInterior interior = cellInterior(fixture.model.grid, cell);
            const std::int32_t x = kOrigin + (interior.left - 1) * c.scale;
            const std::int32_t y = kOrigin + (interior.top - 1) * c.scale;
            if (underPlate(plates, x, y)) continue;
            for (std::int32_t dy = 1; dy <= font->height; ++dy)
                for (std::int32_t dx = 1; dx <= font->width; ++dx)
                    EXPECT_NE(pixelAt(picture, x + dx, y + dy), kTextColour)
                        << "cell " << cell << " at (" << dx << ", " << dy << ")";
        }
    }
}

// The legend's line for the cells left out: runs of three or more as
// "a to b", the first 12 runs, then how many more.
TEST(Legend, NamesTheCellsLeftOutInRuns) {
    std::vector<std::int32_t> many;
    for (std::int32_t k = 0; k < 40; ++k) many.push_back(3 * k);
    const std::pair<std::vector<std::int32_t>, std::string> cases[] = {
        {{}, ""},
        {{265},
         "cell 265 is numbered here, not in the picture: no room there for the number, or a "
         "ring over it"},
        {{1, 2, 3, 5, 6, 9},
         "cells 1 to 3, 5, 6 and 9 are numbered here, not in the picture: no room there for the "
         "number, or a ring over it"},
        {many,
         "cells 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33 and 28 more are numbered here, not in "
         "the picture: no room there for the number, or a ring over it"},
    };
    for (const auto& [cells, line] : cases) EXPECT_EQ(unnumberedCellsLine(cells), line);
}

TEST(Legend, LinesAreWrittenInTheFontBelowTheSheet) {
    const Fixture fixture(bitmapOf(threeCellsText()), {}, {"A|"});
    const Bitmap picture = pictureOf(fixture.request(1));
    const Result<annotated::PixelFont>& font = annotated::builtInFont();
    ASSERT_TRUE(font.ok()) << font.error();
    const std::int32_t legendTop = 59 + 6;
    std::string drawn;
    for (std::int32_t y = 0; y < font->height; ++y) {
        for (std::int32_t x = 0; x < 2 * font->advance(); ++x)
            drawn.push_back(
                pixelAt(picture, annotated::kBand + x, legendTop + y) == kTextColour ? '#' : '.');
        drawn.push_back('\n');
    }
    EXPECT_EQ(drawn,
              ".###....#...\n"
              "#...#...#...\n"
              "#...#...#...\n"
              "#####...#...\n"
              "#...#...#...\n"
              "#...#...#...\n"
              "#...#...#...\n"
              "............\n"
              "............\n");
}

// One cell as wide as asked, 8 pixels high.
Bitmap wideSheet(std::int32_t width) {
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::string> rows(8, std::string(w, '.'));
    for (std::string& row : rows) row.front() = row.back() = '-';
    rows[0] = std::string(w, '-');
    rows[7] = std::string(w, '-');
    rows[0].front() = rows[0].back() = rows[7].front() = '.';
    for (std::size_t k = 0; k < 4; ++k) rows[1 + k].back() = "3210"[k];
    return bitmapOf(rows);
}

// The legend and the key labels are magnified by the least whole number m
// that keeps the picture within m * 1000 pixels wide, so that shown 1,000
// pixels wide each pixel of the font still takes a pixel. Right of the
// sheet (at 6) lie 10 + 6 pixels and 65 * m of key labels.
TEST(Legend, GrowsWithThePictureSoItReadsAt1000PixelsWide) {
    struct Case {
        std::int32_t sheetWidth, scale, textScale, pictureWidth;
    };
    const Case cases[] = {
        {100, 8, 1, 822 + 65},      {913, 1, 1, 1000},        {914, 1, 2, 936 + 130},
        {100, 10, 2, 1022 + 130},   {100, 24, 3, 2422 + 195}, {4096, 1, 5, 4118 + 325},
        {2000, 32, 6, 64022 + 390},
    };
    const Result<annotated::PixelFont>& font = annotated::builtInFont();
    ASSERT_TRUE(font.ok()) << font.error();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sheetWidth) + " pixels at scale " + std::to_string(c.scale));
        const Fixture fixture(wideSheet(c.sheetWidth), {}, {"A|"});
        const Result<annotated::PictureLayout> layout =
            annotated::layoutPicture(fixture.sheet, fixture.legend, c.scale, *font);
        ASSERT_TRUE(layout.ok()) << layout.error();
        EXPECT_EQ(layout->textScale, c.textScale);
        EXPECT_EQ(layout->width, c.pictureWidth);
        EXPECT_EQ(layout->linePitch, 11 * c.textScale);
        if (c.textScale < annotated::kMaxTextScale) {
            EXPECT_LE(layout->width, c.textScale * 1000);
        }
        if (c.sheetWidth * c.scale > 20000) continue;  // too large to draw for each run
        const Bitmap picture = pictureOf(fixture.request(c.scale));
        EXPECT_EQ(picture.width, layout->width);
        // 'A' with each font pixel an m x m square.
        const std::uint16_t* rows = font->glyph('A');
        const std::int32_t m = c.textScale;
        for (std::int32_t y = 0; y < font->height * m; ++y)
            for (std::int32_t x = 0; x < font->width * m; ++x)
                EXPECT_EQ(
                    pixelAt(picture, annotated::kBand + x, layout->legendTop + y) == kTextColour,
                    (rows[y / m] >> (x / m) & 1) != 0)
                    << "(" << x << ", " << y << ")";
        // The separator's swatch, framed m pixels wide, 9 * m a side.
        const std::int32_t left = layout->keyLabelLeft;
        const std::int32_t top = layout->keyLabelTops[0];
        EXPECT_EQ(pixelAt(picture, left + m - 1, top + m - 1), kTextColour);
        EXPECT_EQ(pixelAt(picture, left + 9 * m - 1, top + 9 * m - 1), kTextColour);
        EXPECT_EQ(pixelAt(picture, left + m, top + m), fixture.model.key.separator);
    }
}

TEST(Legend, WrapsAtSpacesAndShowsWhatTheFontLacksAsQuestionMarks) {
    struct Case {
        std::string text;
        std::int32_t maxChars;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"", 10, {""}},
        {"one two three four", 10, {"one two", "  three", "  four"}},
        {"abcdefghijklmnop", 10, {"abcdefghij", "  klmnop"}},
        {"caf\xC3\xA9 \xE2\x82\xAC"
         "1",
         20,
         {"caf? ?1"}},
        {"tab\there\n", 20, {"tab here "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(annotated::wrapText(c.text, c.maxChars), c.lines) << c.text;
}

TEST(Font, TheBuiltInBytesHoldTheGlyphsOfTheCommittedSheet) {
    const Result<annotated::PixelFont>& font = annotated::builtInFont();
    ASSERT_TRUE(font.ok()) << font.error();
    ASSERT_EQ(font->width, 5);
    ASSERT_EQ(font->height, 9);
    const Result<DecodedSheet> sheet = loadSheet(StreamPath::input(CELLPACK_FONT_DIR "/font.bmp"));
    ASSERT_TRUE(sheet.ok()) << sheet.error();
    const KeyColours key = readKeyColours(sheet->bitmap);
    for (std::int32_t code = 32; code <= 126; ++code) {
        const std::int32_t n = code - 32;
        const std::int32_t left = (n % 19) * 6 + 1;
        const std::int32_t top = (n / 19) * 10 + 1;
        const std::uint16_t* rows = font->glyph(static_cast<char>(code));
        for (std::int32_t y = 0; y < 9; ++y)
            for (std::int32_t x = 0; x < 5; ++x)
                EXPECT_EQ((rows[y] >> x & 1) != 0,
                          pixelAt(sheet->bitmap, left + x, top + y) == key.code3)
                    << "'" << static_cast<char>(code) << "' at " << x << ", " << y;
    }
}

TEST(WarningColour, IsNoneOfTheKeyColours) {
    const KeyColours defaults;
    const KeyColours cases[] = {
        defaults,
        // Five of the six candidates, in every place of the key.
        {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FF00FF, 0x000080FF},
        {0x00FFFF00, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FF00FF},
        // A candidate's ink at another alpha: nearly transparent red shows
        // as the checkerboard's grey, yet red is the key's ink.
        {colourOf(255, 0, 0, 1), 0x0000FF00, 0x00FF0000, 0x00FF00FF, 0x00FFFF00},
        {0x800000FF, 0x0000FF00, kTransparent, 0x00FF00FF, 0x00FFFF00},
        // Short sheets.
        {0x000000FF, kOutsideImage, kOutsideImage, kOutsideImage, kOutsideImage},
    };
    for (const KeyColours& key : cases) {
        const Colour warning = annotated::warningColour(key);
        for (const Colour colour : {key.separator, key.code3, key.code2, key.code1, key.code0}) {
            EXPECT_NE(warning, colour);
            EXPECT_NE(warning, colour & 0x00FFFFFF) << std::hex << colour;
        }
    }
    // The default key leaves red, green and blue equally far; a red pixel
    // to ring steers the choice away from red.
    EXPECT_EQ(annotated::warningColour(defaults), 0x000000FFu);
    EXPECT_NE(annotated::warningColour(defaults, {0x000000FF}), 0x000000FFu);
}

// The outlines and the rings stand apart from the key's colours, from
// cellunpack's guide colour and from each other: by kDistinctDistance where
// their candidates allow it (`apart`), and never of a key colour's ink.
TEST(OverlayColours, StandApartFromTheKeyTheGuideAndEachOther) {
    struct Case {
        const char* name;
        KeyColours key;
        bool apart;
    };
    const Case cases[] = {
        {"default key", KeyColours{}, true},
        // The outlines' first choices, amber and blue, in the key: never
        // taken, though beside magenta, black and white no candidate left
        // is kDistinctDistance from all; then colours near them and the
        // guide colour.
        {"amber and blue", {0x00FF00FF, 0x0000B0FF, 0x00FF501E, 0x00000000, 0x00FFFFFF}, false},
        {"near amber, blue and guide",
         {0x0010A0F0, 0x00F06030, 0x00F0F090, 0x00000000, 0x00FFFFFF},
         true},
        {"a grey ramp", {0x00FF00FF, 0x00000000, 0x00555555, 0x00AAAAAA, 0x00FFFFFF}, true},
        {"transparent code 0",
         {0x00FF00FF, 0x00000000, 0x00808080, 0x00C0C0C0, kTransparent},
         true},
        // Every box candidate's ink but one: only ink is kept apart.
        {"box candidates", {0x0000B0FF, 0x000050FF, 0x0000F0FF, 0x0000FF80, 0x00C040FF}, false},
        {"short sheet",
         {0x000000FF, kOutsideImage, kOutsideImage, kOutsideImage, kOutsideImage},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const annotated::OverlayColours picked = annotated::overlayColours(c.key);
        const Colour overlays[] = {picked.warning, picked.boxOutline, picked.cellOutline};
        for (const Colour overlay : overlays) {
            for (const Colour key :
                 {c.key.separator, c.key.code3, c.key.code2, c.key.code1, c.key.code0}) {
                if (key == kOutsideImage) continue;
                EXPECT_NE(overlay, key & 0x00FFFFFF) << std::hex << overlay;
                if (c.apart && overlay != picked.warning) {
                    EXPECT_GE(annotated::shownDistance(overlay, key), annotated::kDistinctDistance)
                        << std::hex << overlay << " near key " << key;
                }
            }
            if (overlay != picked.warning) {
                EXPECT_GE(annotated::shownDistance(overlay, annotated::kGuideColour),
                          annotated::kDistinctDistance)
                    << std::hex << overlay;
            }
        }
        EXPECT_GE(annotated::shownDistance(picked.boxOutline, picked.warning),
                  annotated::kDistinctDistance);
        EXPECT_GE(annotated::shownDistance(picked.cellOutline, picked.warning),
                  annotated::kDistinctDistance);
        EXPECT_GE(annotated::shownDistance(picked.cellOutline, picked.boxOutline),
                  annotated::kDistinctDistance);
    }
    // Amber and blue for the default key, as before red for the rings.
    const annotated::OverlayColours defaults = annotated::overlayColours(KeyColours{});
    EXPECT_EQ(defaults.boxOutline, 0x0000B0FFu);
    EXPECT_EQ(defaults.cellOutline, 0x00FF501Eu);
}

TEST(Refusals, AScaleOutsideOneTo32OrAPictureTooLarge) {
    const Fixture small(bitmapOf(threeCellsText()));
    for (const std::int32_t scale : {-1, 33}) {
        const auto png = drawAnnotatedSheet(small.request(scale));
        ASSERT_FALSE(png.ok());
        EXPECT_EQ(png.error(),
                  "the scale of the picture must be 1 to 32, not " + std::to_string(scale));
    }
    Bitmap wide{2100, 1, PixelStore(2100, kMagenta)};
    const Fixture large(std::move(wide));
    const auto png = drawAnnotatedSheet(large.request(32));
    ASSERT_FALSE(png.ok());
    EXPECT_EQ(png.error(),
              "at scale 32 the picture would be too large: image of 67,200 x 32 pixels is larger "
              "than 65,535 pixels on a side");
}

// Every picture, palette or RGBA, carries the mark within the first bytes
// that a later run reads to tell it from a drawing.
TEST(Mark, EveryPictureCarriesItWithinItsFirstBytes) {
    for (const Bitmap& sheet : {bitmapOf(threeCellsText()), manyColours()}) {
        std::vector<std::uint8_t> file;
        pictureOf(Fixture(sheet).request(2), &file);
        EXPECT_TRUE(
            carriesPictureMark(std::span(file).first(std::min(file.size(), kPictureMarkWindow))));
    }
}

// The mark counts only whole, in a tEXt chunk before the first IDAT, all
// of it within the bytes read.
TEST(Mark, CountsOnlyWholeInATextChunkBeforeTheImageData) {
    const auto text = [](const std::string& words) {
        return PngChunk{0, "tEXt", std::vector<std::uint8_t>(words.begin(), words.end())};
    };
    const std::string mark = std::string("Software") + '\0' + "cellpack --annotate";
    struct Case {
        const char* name;
        std::vector<PngChunk> beforeImageData;  // after IHDR
        std::vector<PngChunk> afterImageData;   // before IEND
        std::size_t cutTo;                      // the bytes read; 0 for the whole file
        bool marked;
    };
    const std::vector<Case> cases = {
        {"AfterIhdr", {text(mark)}, {}, 0, true},
        {"AfterOtherText",
         {text(std::string("Comment") + '\0' + "drawn by hand"), text(mark)},
         {},
         0,
         true},
        {"None", {}, {}, 0, false},
        {"AnotherProgram", {text(std::string("Software") + '\0' + "GIMP 2.10")}, {}, 0, false},
        {"MoreText", {text(mark + " 1.2")}, {}, 0, false},
        {"AfterTheImageData", {}, {text(mark)}, 0, false},
        {"CutShort", {text(mark)}, {}, 8 + 25 + 20, false},
        {"BeyondTheBytesRead",
         {text(std::string("Comment") + '\0' + std::string(kPictureMarkWindow, 'x')), text(mark)},
         {},
         kPictureMarkWindow,
         false},
    };
    const std::vector<PngChunk> drawn = pngChunks(encodePng(sheetFromText(workedExampleText())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PngChunk> chunks = {drawn.front()};
        chunks.insert(chunks.end(), c.beforeImageData.begin(), c.beforeImageData.end());
        chunks.insert(chunks.end(), drawn.begin() + 1, drawn.end() - 1);
        chunks.insert(chunks.end(), c.afterImageData.begin(), c.afterImageData.end());
        chunks.push_back(drawn.back());
        std::vector<std::uint8_t> file = assemblePng(chunks);
        ASSERT_TRUE(decodePng(file.data(), file.size()).ok());
        if (c.cutTo != 0) file.resize(c.cutTo);
        EXPECT_EQ(carriesPictureMark(file), c.marked);
    }
}

TEST(Degenerate, SheetsWithoutCellsStillGiveAPicture) {
    const std::vector<std::vector<std::string>> sheets = {
        {"."},                     // 1 x 1
        {"-", "-"},                // no mark at all
        {".--.", "-3-3", "-2-2"},  // a short key, no row marks
        {"....", "....", "....", "...."},
    };
    for (const auto& rows : sheets) {
        const Fixture fixture(bitmapOf(rows), {{0, 0}, {99, 99}}, {"legend"});
        for (const std::int32_t scale : {0, 1, 2, 5}) {
            const Bitmap picture = pictureOf(fixture.request(scale));
            EXPECT_GT(picture.width, 0);
        }
    }
}

// The pixels each kind of warning has ringed: both pixels of a pair of
// neighbouring marks, along its line; the pixels the warning lists for the
// off-key pixels, near shades, ink outside the cells and a degenerate grid;
// none for the others, though some of them keep places.
TEST(WarningRings, EachKindRingsThePixelsItNames) {
    struct Case {
        const char* name;
        std::vector<SheetWarning> warnings;
        std::vector<std::pair<std::int32_t, std::int32_t>> ringed;
    };
    const std::vector<Place> two = {{5, 6}, {7, 8}};
    const std::vector<Case> cases = {
        {"PairsOnRow0",
         {NeighbouringMarks{SheetLine::Row0, 2, {{3, 0}, {9, 0}}}},
         {{3, 0}, {4, 0}, {9, 0}, {10, 0}}},
        {"PairOnColumn0", {NeighbouringMarks{SheetLine::Column0, 1, {{0, 4}}}}, {{0, 4}, {0, 5}}},
        {"OffKey", {OffKeyInCells{2, 1, 0, {4, 5}, {5, 6}, kRed, {}, 1, two}}, {{5, 6}, {7, 8}}},
        {"NearShades", {NearMissMarks{SheetLine::Row0, kMagenta, 2, {}, two, 3}}, {{5, 6}, {7, 8}}},
        {"InkOutside", {InkOutsideCells{2, two}}, {{5, 6}, {7, 8}}},
        {"Degenerate", {DegenerateGrid{9, 9, 2, two, 14, kDefaultKey}}, {{5, 6}, {7, 8}}},
        {"MisplacedKey",
         {MisplacedKey{14, 1, 14, 2, 2, 6, 5, true}},
         {{14, 1}, {14, 2}, {14, 3}, {14, 4}, {14, 5}}},
        {"MissingRowMark", {MissingMark{SheetLine::Column0, 9, 18, 1, false, 17, 0}}, {{0, 18}}},
        {"MissingColumnMark", {MissingMark{SheetLine::Row0, 9, 27, 2, false, 17, 0}}, {{27, 0}}},
        {"NonePointedAt",
         {ShortKey{3}, EqualKeyColours{kGrey, {KeyEntry::Code2, KeyEntry::Code1}}, NoCellColumns{},
          NoCellRows{4}, NoKey{kWhite, 9},
          MarksEverywhere{SheetLine::Row0, kMagenta, 9, 10, {{4, 0}}}},
         {}},
        // The causes: a lossy sheet rings the off-key pixels of its cells;
        // a scaled sheet and a key out of order are about the whole sheet.
        {"LossyCells",
         {[&] {
             LossySheet lossy;
             lossy.inCells = true;
             lossy.places = two;
             return lossy;
         }()},
         {{5, 6}, {7, 8}}},
        {"CausesPointedAtNothing", {ScaledSheet{2, 30, 26}, LossySheet{}, KeyOutOfOrder{}}, {}},
        {"InTheWarningsOrder",
         {InkOutsideCells{1, {{1, 1}}}, NoCellRows{},
          NeighbouringMarks{SheetLine::Row0, 1, {{2, 0}}}},
         {{1, 1}, {2, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::int32_t, std::int32_t>> ringed;
        for (const Place& place : ringedPlaces(c.warnings)) ringed.emplace_back(place.x, place.y);
        EXPECT_EQ(ringed, c.ringed) << c.name;
    }
}

}  // namespace
}  // namespace cellpack::testing
