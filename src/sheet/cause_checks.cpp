// SPDX-License-Identifier: MIT
#include "sheet/cause_checks.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "sheet/sheet_checks.h"

namespace cellpack {
namespace {

constexpr std::int32_t kKeyLength = 5;

// --- A mark missing from row 0 or column 0 ---

// The pixel at `along` on a line and `across` from it: (along, across) for
// row 0's marks, which stand for columns, (across, along) for column 0's.
Colour pixelOf(const Bitmap& bitmap, SheetLine line, std::int32_t along, std::int32_t across) {
    return line == SheetLine::Row0 ? pixelAt(bitmap, along, across)
                                   : pixelAt(bitmap, across, along);
}

// How the marks of a line are spaced: every gap `spacing` but at most the
// one at `odd` (an index into the gaps), about twice as wide.
struct Spacing {
    std::int32_t spacing = 0;
    std::optional<std::size_t> odd;
};

std::optional<Spacing> evenSpacing(const std::vector<std::int32_t>& marks) {
    if (marks.size() < 3) return std::nullopt;
    std::int32_t spacing = marks[1] - marks[0];
    for (std::size_t k = 1; k + 1 < marks.size(); ++k)
        spacing = std::min(spacing, marks[k + 1] - marks[k]);
    // A spacing of 1 is marks side by side, which have their own warning.
    if (spacing < 2) return std::nullopt;
    Spacing found{spacing, std::nullopt};
    std::int32_t even = 0;
    for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
        const std::int32_t gap = marks[k + 1] - marks[k];
        if (gap == spacing) {
            ++even;
            continue;
        }
        // Both cells it would split hold at least one pixel.
        const bool twice = std::abs(gap - 2 * spacing) <= kMissingMarkSlack && gap >= spacing + 2;
        if (!twice || found.odd) return std::nullopt;
        found.odd = k;
    }
    if (even < kFewestEvenGaps) return std::nullopt;
    return found;
}

// The positions across a line that lie inside the other line's cells: the
// cell columns' interiors for a row, the cell rows' for a column.
std::vector<std::int32_t> interiorsAcross(const std::vector<std::int32_t>& otherMarks) {
    std::vector<std::int32_t> across;
    for (std::size_t k = 0; k + 1 < otherMarks.size(); ++k)
        for (std::int32_t p = otherMarks[k] + 1; p < otherMarks[k + 1]; ++p) across.push_back(p);
    return across;
}

// The cell that a position across lies in, by the other line's marks.
std::size_t cellAcross(const std::vector<std::int32_t>& otherMarks, std::int32_t p) {
    const auto after = std::upper_bound(otherMarks.begin(), otherMarks.end(), p);
    return static_cast<std::size_t>(after - otherMarks.begin()) - 1;
}

// A mark between two that are twice the spacing apart, where the line it
// would start is drawn pixel for pixel like the grid line of the mark
// before, and either holds a guide (a pixel neither the separator nor code
// 0) or has ink on both sides of it in one of the merged cells: a cell
// twice as high (wide) that is meant so holds a drawing across its middle,
// or at least not a copy of the grid line there.
std::optional<MissingMark> missingBetween(const Bitmap& bitmap, const SheetModel& model,
                                          SheetLine line, const std::vector<std::int32_t>& marks,
                                          const std::vector<std::int32_t>& otherMarks,
                                          const Spacing& spacing) {
    const std::size_t k = *spacing.odd;
    const std::int32_t before = marks[k];
    const std::int32_t next = marks[k + 1];
    const std::int32_t at = before + spacing.spacing;
    const std::vector<std::int32_t> across = interiorsAcross(otherMarks);
    if (across.empty()) return std::nullopt;
    const KeyColours& key = model.key;
    bool guide = false;
    for (const std::int32_t p : across) {
        const Colour colour = pixelOf(bitmap, line, at, p);
        if (colour != pixelOf(bitmap, line, before, p)) return std::nullopt;
        guide = guide || (colour != key.separator && colour != key.code0);
    }
    if (!guide) {
        // Ink on both sides of it in one cell.
        std::vector<std::uint8_t> sides(otherMarks.size(), 0);
        for (std::int32_t q = before + 1; q < next; ++q) {
            if (q == at) continue;
            const std::uint8_t side = q < at ? 1 : 2;
            for (const std::int32_t p : across)
                if (isInkColour(pixelOf(bitmap, line, q, p), key))
                    sides[cellAcross(otherMarks, p)] |= side;
        }
        if (std::find(sides.begin(), sides.end(), 3) == sides.end()) return std::nullopt;
    }
    MissingMark missing;
    missing.line = line;
    missing.spacing = spacing.spacing;
    missing.at = at;
    missing.cell = static_cast<std::int32_t>(k);
    missing.mergedSize = next - before - 1;
    return missing;
}

// The ink in no cell, when there is that warning and no degenerate grid.
InkOutsideCells* inkOutside(std::vector<SheetWarning>& warnings) {
    for (SheetWarning& warning : warnings)
        if (auto* ink = std::get_if<InkOutsideCells>(&warning)) return ink;
    return nullptr;
}

// A mark one spacing past the last, where ink runs on past the last mark
// as a cell row (column) would: inside the cells across, with at least one
// of them holding ink at least 2 pixels each way, none of it on the line
// the mark would start. That ink is then in no cell only for want of the
// mark: it leaves the warning about ink in no cell, which keeps the rest.
std::optional<MissingMark> missingPastLast(const Bitmap& bitmap, const SheetModel& model,
                                           SheetLine line, const std::vector<std::int32_t>& marks,
                                           const std::vector<std::int32_t>& otherMarks,
                                           const Spacing& spacing,
                                           std::vector<SheetWarning>& warnings) {
    InkOutsideCells* ink = inkOutside(warnings);
    const std::int32_t last = marks.back();
    const std::int32_t at = last + spacing.spacing;
    // Row 0's last mark is the key's top pixel, with nothing of the sheet
    // past it.
    if (ink == nullptr || line == SheetLine::Row0 || at >= bitmap.height) return std::nullopt;
    const std::vector<std::int32_t> across = interiorsAcross(otherMarks);
    const KeyColours& key = model.key;
    for (const std::int32_t p : across)
        if (isInkColour(pixelOf(bitmap, line, at, p), key)) return std::nullopt;
    // Each cell's ink, as the first and last positions along and across.
    struct Extent {
        std::int32_t firstAlong = -1, lastAlong = -1, firstAcross = -1, lastAcross = -1;
    };
    std::vector<Extent> extents(otherMarks.size());
    std::int32_t lost = 0;
    for (std::int32_t q = last + 1; q < at; ++q) {
        for (const std::int32_t p : across) {
            if (!isInkColour(pixelOf(bitmap, line, q, p), key)) continue;
            ++lost;
            Extent& extent = extents[cellAcross(otherMarks, p)];
            if (extent.firstAlong < 0) extent.firstAlong = q;
            extent.lastAlong = q;
            extent.firstAcross = extent.firstAcross < 0 ? p : std::min(extent.firstAcross, p);
            extent.lastAcross = std::max(extent.lastAcross, p);
        }
    }
    const bool drawing = std::any_of(extents.begin(), extents.end(), [](const Extent& e) {
        return e.firstAlong >= 0 && e.lastAlong > e.firstAlong && e.lastAcross > e.firstAcross;
    });
    if (!drawing) return std::nullopt;
    // The rest of the ink in no cell is still news.
    std::erase_if(ink->places, [&](const Place& place) {
        const std::int32_t q = line == SheetLine::Row0 ? place.x : place.y;
        const std::int32_t p = line == SheetLine::Row0 ? place.y : place.x;
        return q > last && q < at && std::binary_search(across.begin(), across.end(), p);
    });
    ink->count -= lost;
    if (ink->count <= 0)
        std::erase_if(warnings, [](const SheetWarning& w) {
            return std::holds_alternative<InkOutsideCells>(w);
        });
    MissingMark missing;
    missing.line = line;
    missing.spacing = spacing.spacing;
    missing.at = at;
    missing.cell = static_cast<std::int32_t>(marks.size()) - 1;
    missing.pastLast = true;
    missing.lostInk = lost;
    return missing;
}

void checkLineForMissingMark(const Bitmap& bitmap, const SheetModel& model, SheetLine line,
                             std::vector<SheetWarning>& warnings) {
    const SheetGrid& grid = model.grid;
    const bool row = line == SheetLine::Row0;
    const std::vector<std::int32_t>& marks = row ? grid.columnSeparators : grid.rowSeparators;
    const std::vector<std::int32_t>& otherMarks = row ? grid.rowSeparators : grid.columnSeparators;
    const std::optional<Spacing> spacing = evenSpacing(marks);
    if (!spacing || otherMarks.size() < 2) return;
    const std::optional<MissingMark> missing =
        spacing->odd ? missingBetween(bitmap, model, line, marks, otherMarks, *spacing)
                     : missingPastLast(bitmap, model, line, marks, otherMarks, *spacing, warnings);
    // The cause stands first.
    if (missing) warnings.insert(warnings.begin(), *missing);
}

// --- A key read from the wrong place ---

bool fitsFile(const SheetGrid& grid, std::int32_t fieldLimit) {
    return grid.cells <= fieldLimit && grid.maxWidth <= fieldLimit && grid.maxHeight <= fieldLimit;
}

// Reading badly: the warnings that a key read from the wrong place gives
// (or a grid too large to pack): no grid at all, a degenerate one, marks
// everywhere, no key.
bool readsBadly(const SheetModel& model, std::int32_t fieldLimit) {
    if (!fitsFile(model.grid, fieldLimit)) return true;
    return std::any_of(model.warnings.begin(), model.warnings.end(), [](const SheetWarning& w) {
        return std::holds_alternative<DegenerateGrid>(w) ||
               std::holds_alternative<MarksEverywhere>(w) || std::holds_alternative<NoKey>(w) ||
               std::holds_alternative<NoCellColumns>(w) || std::holds_alternative<NoCellRows>(w);
    });
}

// The rightmost column that holds a pixel of another colour than the
// rightmost column's top pixel, when every column right of it holds only
// that colour (a canvas larger than the sheet); -1 when there is none. The
// key stands at the top of it, so the top five rows find it, and only the
// canvas right of it is read in full.
std::int32_t rightmostColumnWithInk(const Bitmap& bitmap) {
    const Colour background = pixelAt(bitmap, bitmap.width - 1, 0);
    std::int32_t rightmost = -1;
    for (std::int32_t y = 0; y < std::min(bitmap.height, kKeyLength); ++y) {
        const Colour* row = rowPixels(bitmap, y);
        for (std::int32_t x = bitmap.width - 1; x > rightmost; --x) {
            if (row[x] == background) continue;
            rightmost = x;
            break;
        }
    }
    if (rightmost < 1 || rightmost == bitmap.width - 1) return -1;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const Colour* row = rowPixels(bitmap, y);
        for (std::int32_t x = rightmost + 1; x < bitmap.width; ++x)
            if (row[x] != background) return -1;
    }
    return rightmost;
}

// Whether a reading is a grid without warnings, which fits the file and
// whose drawn pixels are all but a few of the key's colours.
bool readsCleanly(const Bitmap& bitmap, const SheetModel& model, std::int32_t fieldLimit) {
    const SheetGrid& grid = model.grid;
    if (!model.warnings.empty() || grid.cells == 0 || !fitsFile(grid, fieldLimit) ||
        !model.trimmed())
        return false;
    const KeyColours& key = model.key;
    std::int64_t drawn = 0;
    std::int64_t offKey = 0;
    for (std::int32_t n = 0; n < grid.cells; ++n) {
        const CellBox& box = model.boxes[static_cast<std::size_t>(n)];
        if (box.empty()) continue;
        const CellInterior cell = cellInterior(grid, n);
        for (std::int32_t y = box.miny; y <= box.maxy; ++y) {
            const Colour* row = rowPixels(bitmap, cell.top + y) + cell.left;
            for (std::int32_t x = box.minx; x <= box.maxx; ++x) {
                const Colour colour = row[x];
                if (colour == key.separator) continue;
                ++drawn;
                offKey += colour != key.code3 && colour != key.code2 && colour != key.code1 &&
                          colour != key.code0;
            }
        }
    }
    return drawn > 0 && offKey * kTrialOffKeyShare <= drawn;
}

MisplacedKey misplacedKey(const SheetModel& reading, std::int32_t keyColumn, std::int32_t keyTop,
                          std::int32_t readColumn) {
    const SheetGrid& grid = reading.grid;
    MisplacedKey found;
    found.keyColumn = keyColumn;
    found.keyTop = keyTop;
    found.readColumn = readColumn;
    found.columns = grid.columns;
    found.rows = grid.rows;
    found.maxWidth = grid.maxWidth;
    found.maxHeight = grid.maxHeight;
    found.evenCells = true;
    for (std::int32_t j = 0; j < grid.columns; ++j)
        found.evenCells = found.evenCells && interiorWidth(grid, j) == grid.maxWidth;
    for (std::int32_t i = 0; i < grid.rows; ++i)
        found.evenCells = found.evenCells && interiorHeight(grid, i) == grid.maxHeight;
    return found;
}

// The first place the key reads cleanly from: a few pixels lower, then at
// the top of the rightmost column that holds ink.
std::optional<MisplacedKey> findKeyPlace(const Bitmap& bitmap, std::int32_t fieldLimit) {
    const std::int32_t keyColumn = bitmap.width - 1;
    if (bitmap.width >= 2) {
        for (std::int32_t top = 1; top <= kKeyShiftsTried; ++top) {
            if (top + kKeyLength > bitmap.height) break;
            // Five pixels of one colour are no key there either.
            const KeyColours key = readKeyColoursAt(bitmap, keyColumn, top);
            if (key.code3 == key.separator && key.code2 == key.separator &&
                key.code1 == key.separator && key.code0 == key.separator)
                continue;
            const SheetModel reading = readSheetModelWithKeyAt(bitmap, keyColumn, top);
            if (readsCleanly(bitmap, reading, fieldLimit))
                return misplacedKey(reading, keyColumn, top, keyColumn);
        }
    }
    const std::int32_t inked = rightmostColumnWithInk(bitmap);
    if (inked >= 1) {
        const SheetModel reading = readSheetModelWithKeyAt(bitmap, inked, 0);
        if (readsCleanly(bitmap, reading, fieldLimit))
            return misplacedKey(reading, inked, 0, keyColumn);
    }
    return std::nullopt;
}

}  // namespace

bool mayMissMark(const SheetGrid& grid) {
    const auto oddGap = [](const std::vector<std::int32_t>& marks,
                           const std::vector<std::int32_t>& otherMarks) {
        const std::optional<Spacing> spacing = evenSpacing(marks);
        return spacing && spacing->odd && otherMarks.size() >= 2;
    };
    return oddGap(grid.columnSeparators, grid.rowSeparators) ||
           oddGap(grid.rowSeparators, grid.columnSeparators);
}

void checkMissingMarks(const Bitmap& bitmap, const SheetModel& model,
                       std::vector<SheetWarning>& warnings) {
    if (model.grid.cells <= 0 || !model.trimmed()) return;
    checkLineForMissingMark(bitmap, model, SheetLine::Row0, warnings);
    checkLineForMissingMark(bitmap, model, SheetLine::Column0, warnings);
}

void checkKeyPlace(const Bitmap& bitmap, std::int32_t fieldLimit, SheetModel& model) {
    if (bitmap.height < kKeyLength || !readsBadly(model, fieldLimit)) return;
    std::optional<MisplacedKey> found = findKeyPlace(bitmap, fieldLimit);
    if (!found) return;
    // Every other warning comes from reading the key from the wrong pixels.
    model.warnings.clear();
    model.warnings.push_back(*found);
}

bool keySeemsElsewhere(const Bitmap& bitmap, std::int32_t fieldLimit) {
    if (bitmap.height < kKeyLength) return false;
    SheetProgress quiet;
    const SheetModel model = readSheetModel(bitmap, quiet);
    return readsBadly(model, fieldLimit) && findKeyPlace(bitmap, fieldLimit).has_value();
}

bool offKeyFollowsFromCause(const std::vector<SheetWarning>& warnings,
                            const OffKeyInCells& offKey) {
    for (const SheetWarning& warning : warnings) {
        if (std::holds_alternative<MisplacedKey>(warning)) return true;
        const auto* missing = std::get_if<MissingMark>(&warning);
        if (missing == nullptr || missing->pastLast ||
            static_cast<std::int32_t>(offKey.places.size()) != offKey.count)
            continue;
        const bool row = missing->line == SheetLine::Row0;
        if (std::all_of(offKey.places.begin(), offKey.places.end(), [&](const Place& place) {
                return (row ? place.x : place.y) == missing->at;
            }))
            return true;
    }
    return false;
}

}  // namespace cellpack
