// SPDX-License-Identifier: MIT
#include "sheet/sheet_causes.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_set>

#include "sheet/sheet_checks.h"

namespace cellpack {
namespace {

template <typename Kind>
bool holds(const std::vector<SheetWarning>& warnings) {
    return std::any_of(warnings.begin(), warnings.end(), [](const SheetWarning& warning) {
        return std::holds_alternative<Kind>(warning);
    });
}

template <typename... Kinds>
void dropKinds(std::vector<SheetWarning>& warnings) {
    std::erase_if(warnings, [](const SheetWarning& warning) {
        return (std::holds_alternative<Kinds>(warning) || ...);
    });
}

void putFirst(std::vector<SheetWarning>& warnings, SheetWarning cause) {
    warnings.insert(warnings.begin(), std::move(cause));
}

// --- Scaled up: every pixel N x N ---------------------------------------

// How many pixels from the top of the key column are the separator's: one
// on a sheet drawn as it is, the factor on one scaled up.
std::int32_t keyTopRun(const Bitmap& bitmap, Colour separator) {
    std::int32_t run = 0;
    while (run < bitmap.height && pixelAt(bitmap, bitmap.width - 1, run) == separator) ++run;
    return run;
}

// Whether the marks along a line come in runs of `factor` pixels (or of a
// multiple of it, where a mark was already two wide before scaling), each
// starting at a multiple of it.
bool marksInRunsOf(const std::vector<std::int32_t>& marks, std::int32_t factor) {
    std::size_t k = 0;
    while (k < marks.size()) {
        const std::int32_t start = marks[k];
        if (start % factor != 0) return false;
        std::size_t end = k + 1;
        while (end < marks.size() && marks[end] == marks[end - 1] + 1) ++end;
        if (static_cast<std::int32_t>(end - k) % factor != 0) return false;
        k = end;
    }
    return true;
}

// Whether the sheet is made of blocks of `factor` x `factor` pixels of one
// colour each, as scaling up with nearest neighbour makes it.
bool inBlocksOf(const Bitmap& bitmap, std::int32_t factor) {
    if (bitmap.width % factor != 0 || bitmap.height % factor != 0) return false;
    const auto width = static_cast<std::size_t>(bitmap.width);
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const Colour* row = rowPixels(bitmap, y);
        if (y % factor != 0) {
            if (!std::equal(row, row + width, rowPixels(bitmap, y - y % factor))) return false;
            continue;
        }
        for (std::int32_t x = 0; x < bitmap.width; ++x)
            if (x % factor != 0 && row[x] != row[x - x % factor]) return false;
    }
    return true;
}

// Scaled by N, the key's top pixel is N high, so the separator equals code
// 3 and an equal-key warning is already there: only then is it looked for.
std::optional<ScaledSheet> findScaled(const Bitmap& bitmap, const SheetModel& model,
                                      const std::vector<SheetWarning>& warnings) {
    if (warnings.empty() || model.key.code3 != model.key.separator) return std::nullopt;
    const std::int32_t factor = keyTopRun(bitmap, model.key.separator);
    if (factor < 2 || factor > kMostScale) return std::nullopt;
    if (!marksInRunsOf(model.grid.columnSeparators, factor) ||
        !marksInRunsOf(model.grid.rowSeparators, factor) || !inBlocksOf(bitmap, factor))
        return std::nullopt;
    return ScaledSheet{factor, bitmap.width, bitmap.height};
}

// --- Through JPEG, or smoothed -------------------------------------------

bool isNear(Colour colour, Colour of) {
    const auto off = [](std::uint32_t a, std::uint32_t b) {
        return std::abs(static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b));
    };
    return colour != of && off(redOf(colour), redOf(of)) <= kNearShade &&
           off(greenOf(colour), greenOf(of)) <= kNearShade &&
           off(blueOf(colour), blueOf(of)) <= kNearShade &&
           off(alphaOf(colour), alphaOf(of)) <= kNearShade;
}

// The different colours of the sheet, counted up to kOffKeyColoursCounted.
std::int32_t sheetColours(const Bitmap& bitmap) {
    std::unordered_set<Colour> seen;
    Colour last = kOutsideImage;  // a run of one colour is looked up once
    for (const Colour colour : bitmap.pixels) {
        if (colour == last) continue;
        last = colour;
        seen.insert(colour);
        if (static_cast<std::int32_t>(seen.size()) >= kOffKeyColoursCounted) break;
    }
    return static_cast<std::int32_t>(seen.size());
}

// The different shades near the separator on the lines given, and their
// pixels.
void countNearShades(const Bitmap& bitmap, const std::vector<SheetLine>& lines, LossySheet& lossy) {
    const Colour separator = lossy.separator;
    std::unordered_set<Colour> shades;
    for (const SheetLine line : lines) {
        const bool row = line == SheetLine::Row0;
        const std::int32_t length = row ? bitmap.width : bitmap.height;
        for (std::int32_t p = 0; p < length; ++p) {
            const Colour colour = row ? pixelAt(bitmap, p, 0) : pixelAt(bitmap, 0, p);
            if (!isNear(colour, separator)) continue;
            shades.insert(colour);
            ++lossy.nearPixels;
        }
    }
    lossy.nearShades = static_cast<std::int32_t>(shades.size());
}

// A line with no mark of its own (row 0 holds the key's alone), or shades
// near the separator that mark nothing beside exact marks, are already a
// warning; only then are the sheet's colours counted. This finds a lossy
// sheet also where its grid is too large to pack, and so its cells' colours
// are never counted.
std::optional<LossySheet> findLossyLines(const Bitmap& bitmap, const SheetModel& model,
                                         const std::vector<SheetWarning>& warnings) {
    LossySheet lossy;
    if (model.grid.columnSeparators.size() <= 1) lossy.unmarked.push_back(SheetLine::Row0);
    if (model.grid.rowSeparators.size() <= 1) lossy.unmarked.push_back(SheetLine::Column0);
    const bool strayShades = lossy.unmarked.empty();
    if (strayShades && !holds<NearMissMarks>(warnings)) return std::nullopt;
    lossy.separator = model.key.separator;
    countNearShades(
        bitmap,
        strayShades ? std::vector<SheetLine>{SheetLine::Row0, SheetLine::Column0} : lossy.unmarked,
        lossy);
    lossy.colours = sheetColours(bitmap);
    lossy.pixels = bitmap.width * bitmap.height;
    // Beside exact marks, only the sheet's many colours tell a lossy save
    // from a mark or two drawn in a near shade.
    if (lossy.colours < kManyLossyColours && (strayShades || lossy.nearShades < kManyOffKeyColours))
        return std::nullopt;
    return lossy;
}

// --- The key in the wrong order ------------------------------------------

// The code a drawn pixel packs as: the first key colour it matches, from
// code 3 down, else code 0.
KeyEntry codeOf(Colour colour, const KeyColours& key) {
    if (colour == key.code3) return KeyEntry::Code3;
    if (colour == key.code2) return KeyEntry::Code2;
    if (colour == key.code1) return KeyEntry::Code1;
    return KeyEntry::Code0;
}

Colour colourOf(KeyEntry code, const KeyColours& key) {
    switch (code) {
        case KeyEntry::Separator:
            return key.separator;
        case KeyEntry::Code3:
            return key.code3;
        case KeyEntry::Code2:
            return key.code2;
        case KeyEntry::Code1:
            return key.code1;
        case KeyEntry::Code0:
            return key.code0;
    }
    return key.code0;
}

// A box that fills its cell's interior, which is large enough to hold a
// rim round a drawing.
bool fillsInterior(const CellBox& box, const CellInterior& cell) {
    return box.minx == 0 && box.miny == 0 && box.width == cell.width && box.height == cell.height &&
           cell.width >= kFewestRimmed && cell.height >= kFewestRimmed;
}

// The one code that every pixel on the rims of the drawn cells packs as,
// when there is one.
std::optional<KeyEntry> rimCode(const Bitmap& bitmap, const SheetModel& model) {
    std::optional<KeyEntry> rim;
    auto same = [&](Colour colour) {
        const KeyEntry code = codeOf(colour, model.key);
        if (rim && *rim != code) return false;
        rim = code;
        return true;
    };
    for (std::int32_t n = 0; n < model.grid.cells; ++n) {
        if (model.boxes[static_cast<std::size_t>(n)].empty()) continue;
        const CellInterior cell = cellInterior(model.grid, n);
        const std::int32_t right = cell.left + cell.width - 1;
        const std::int32_t bottom = cell.top + cell.height - 1;
        for (std::int32_t x = cell.left; x <= right; ++x)
            if (!same(pixelAt(bitmap, x, cell.top)) || !same(pixelAt(bitmap, x, bottom)))
                return std::nullopt;
        for (std::int32_t y = cell.top; y <= bottom; ++y)
            if (!same(pixelAt(bitmap, cell.left, y)) || !same(pixelAt(bitmap, right, y)))
                return std::nullopt;
    }
    return rim;
}

// The boxes alone rule out nearly every sheet: only when each drawn cell
// fills its interior are its pixels read.
std::optional<KeyOutOfOrder> findKeyOutOfOrder(const Bitmap& bitmap, const SheetModel& model) {
    if (model.grid.cells <= 0 || !model.trimmed()) return std::nullopt;
    KeyOutOfOrder warning;
    for (std::int32_t n = 0; n < model.grid.cells; ++n) {
        const CellBox& box = model.boxes[static_cast<std::size_t>(n)];
        if (box.empty()) continue;
        if (!fillsInterior(box, cellInterior(model.grid, n))) return std::nullopt;
        ++warning.cells;
    }
    if (warning.cells == 0) return std::nullopt;
    const std::optional<KeyEntry> rim = rimCode(bitmap, model);
    if (!rim || *rim == KeyEntry::Code0) return std::nullopt;
    warning.background = *rim;
    warning.backgroundColour = colourOf(*rim, model.key);
    warning.code0 = model.key.code0;
    std::int32_t background = 0;
    bool drawing = false;  // a pixel of another code than the rim's
    bool within = false;   // a pixel of the rim's code inside the rim
    for (std::int32_t n = 0; n < model.grid.cells; ++n) {
        if (model.boxes[static_cast<std::size_t>(n)].empty()) continue;
        const CellInterior cell = cellInterior(model.grid, n);
        for (std::int32_t y = cell.top; y < cell.top + cell.height; ++y) {
            const Colour* row = rowPixels(bitmap, y) + cell.left;
            for (std::int32_t x = 0; x < cell.width; ++x) {
                const KeyEntry code = codeOf(row[x], model.key);
                const bool onRim = y == cell.top || y == cell.top + cell.height - 1 || x == 0 ||
                                   x == cell.width - 1;
                if (code != *rim) {
                    drawing = true;
                } else {
                    ++background;
                    if (!onRim) within = true;
                }
                if (code == KeyEntry::Code0 && row[x] == model.key.code0) ++warning.code0Pixels;
            }
            warning.pixels += cell.width;
        }
    }
    // Cells of one colour are a background with nothing drawn on it; a
    // frame drawn round a picture is a rim too, but no background: the
    // rim's code must also reach inside the rim and be most of the cells,
    // and code 0 rarer.
    if (!drawing || !within || background * kBackgroundShare < warning.pixels ||
        warning.code0Pixels >= background)
        return std::nullopt;
    warning.keyColumn = bitmap.width - 1;
    return warning;
}

}  // namespace

bool mayBeKeyOutOfOrder(const SheetModel& model) {
    if (model.grid.cells <= 0 || !model.trimmed()) return false;
    bool drawn = false;
    for (std::int32_t n = 0; n < model.grid.cells; ++n) {
        const CellBox& box = model.boxes[static_cast<std::size_t>(n)];
        if (box.empty()) continue;
        if (!fillsInterior(box, cellInterior(model.grid, n))) return false;
        drawn = true;
    }
    return drawn;
}

void checkCauses(const Bitmap& bitmap, const SheetModel& model,
                 std::vector<SheetWarning>& warnings) {
    if (std::optional<ScaledSheet> scaled = findScaled(bitmap, model, warnings)) {
        // The key and every mark are read N times over: nothing else said
        // about this reading of the sheet helps.
        warnings.clear();
        warnings.push_back(*scaled);
        return;
    }
    if (std::optional<LossySheet> lossy = findLossyLines(bitmap, model, warnings)) {
        // Without marks no cells, and nothing said of the cells helps;
        // beside exact marks, the shades and the ink on grid lines are what
        // the lossy save left.
        if (!lossy->unmarked.empty())
            dropKinds<NoCellColumns, NoCellRows, MarksEverywhere, NeighbouringMarks,
                      DegenerateGrid>(warnings);
        dropKinds<NearMissMarks, InkOutsideCells>(warnings);
        putFirst(warnings, std::move(*lossy));
        return;
    }
    if (std::optional<KeyOutOfOrder> order = findKeyOutOfOrder(bitmap, model))
        putFirst(warnings, *order);
}

void addOffKeyWarning(OffKeyInCells offKey, std::vector<SheetWarning>& warnings) {
    if (holds<ScaledSheet>(warnings) || holds<LossySheet>(warnings)) return;
    if (offKey.distinctColours < kManyLossyColours) {
        warnings.push_back(std::move(offKey));
        return;
    }
    // Shades a little off the marks and ink on the grid lines are what a
    // lossy save leaves there too.
    dropKinds<NearMissMarks, InkOutsideCells>(warnings);
    LossySheet lossy;
    lossy.inCells = true;
    lossy.colours = offKey.distinctColours;
    lossy.pixels = offKey.count;
    lossy.cells = offKey.cells;
    lossy.firstCell = offKey.firstCell;
    lossy.inCell = offKey.inCell;
    lossy.onSheet = offKey.onSheet;
    lossy.places = std::move(offKey.places);
    putFirst(warnings, std::move(lossy));
}

}  // namespace cellpack
