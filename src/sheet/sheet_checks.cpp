// SPDX-License-Identifier: MIT
#include "sheet/sheet_checks.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace cellpack {
namespace {

constexpr std::int32_t kKeyLength = 5;

void keepPlace(std::vector<Place>& places, Place place) {
    if (static_cast<std::int32_t>(places.size()) < kPlacesKept) places.push_back(place);
}

// Drops the warnings of the given kinds, which a warning that names their
// cause stands in for.
template <typename... Kinds>
void dropWarnings(std::vector<SheetWarning>& warnings) {
    std::erase_if(warnings, [](const SheetWarning& warning) {
        return (std::holds_alternative<Kinds>(warning) || ...);
    });
}

struct Channels {
    std::int32_t red, green, blue, alpha;
};

Channels channelsOf(Colour colour) {
    return {static_cast<std::int32_t>(redOf(colour)), static_cast<std::int32_t>(greenOf(colour)),
            static_cast<std::int32_t>(blueOf(colour)), static_cast<std::int32_t>(alphaOf(colour))};
}

bool isNearShade(Colour colour, Colour of) {
    // The usual pixel is far off in red already: one subtraction decides.
    const std::int32_t red =
        static_cast<std::int32_t>(redOf(colour)) - static_cast<std::int32_t>(redOf(of));
    if (red > kNearShade || red < -kNearShade || colour == of) return false;
    const Channels a = channelsOf(colour);
    const Channels b = channelsOf(of);
    return std::abs(a.red - b.red) <= kNearShade && std::abs(a.green - b.green) <= kNearShade &&
           std::abs(a.blue - b.blue) <= kNearShade && std::abs(a.alpha - b.alpha) <= kNearShade;
}

std::int32_t distanceSquared(Colour first, Colour second) {
    const Channels a = channelsOf(first);
    const Channels b = channelsOf(second);
    const std::int32_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue,
                       da = a.alpha - b.alpha;
    return dr * dr + dg * dg + db * db + da * da;
}

// The pixels of row 0 or of column 0, read by a stride fixed once, since
// the checks walk both lines pixel by pixel.
struct LineOf {
    LineOf(const Bitmap& bitmap, SheetLine which)
        : line(which),
          first(bitmap.pixels.data()),
          stride(which == SheetLine::Row0 ? 1 : static_cast<std::size_t>(bitmap.width)),
          count(which == SheetLine::Row0 ? bitmap.width : bitmap.height) {}

    LineOf(const SheetLines& lines, SheetLine which)
        : line(which),
          first(which == SheetLine::Row0 ? lines.row0.data() : lines.column0.data()),
          stride(1),
          count(lines.length(which)) {}

    SheetLine line;
    const Colour* first;
    std::size_t stride;
    std::int32_t count;

    std::int32_t length() const { return count; }
    Colour at(std::int32_t p) const { return first[static_cast<std::size_t>(p) * stride]; }
    Place place(std::int32_t p) const {
        return line == SheetLine::Row0 ? Place{p, 0} : Place{0, p};
    }
};

// The pixels of a line that are a shade off the separator colour, most
// common shade first, beside `marks` exact marks; a count of 0 when there
// are none.
NearMissMarks nearShadesOn(const LineOf& line, Colour separator, std::int32_t marks) {
    NearMissMarks warning;
    warning.line = line.line;
    warning.separator = separator;
    warning.marks = marks;
    std::map<Colour, std::int32_t> shades;
    for (std::int32_t p = 0; p < line.length(); ++p) {
        const Colour colour = line.at(p);
        if (!isNearShade(colour, separator)) continue;
        ++shades[colour];
        ++warning.count;
        keepPlace(warning.places, line.place(p));
    }
    for (const auto& [colour, count] : shades) warning.shades.push_back({colour, count});
    std::stable_sort(warning.shades.begin(), warning.shades.end(),
                     [](const ColourCount& a, const ColourCount& b) { return a.count > b.count; });
    if (static_cast<std::int32_t>(warning.shades.size()) > kColoursNamed)
        warning.shades.resize(kColoursNamed);
    return warning;
}

// Between its marks a line holds a background of its own: code 0, a gap
// colour, or one colour drawn all along it. Pixels that differ from it are a
// slip only while they are few: at most half of the pixels that are not
// marks (kFewOnALine), so that a line drawn all in one such colour never
// warns.
bool fewOf(std::int32_t found, std::int32_t unmarked) {
    return found > 0 && found * kFewOnALine <= unmarked;
}

// A line with no mark of its own: the shades a little off the separator
// colour that it holds instead, when there are any.
bool findNearMiss(const LineOf& line, Colour separator, std::int32_t marks,
                  std::vector<SheetWarning>& warnings) {
    NearMissMarks warning = nearShadesOn(line, separator, marks);
    if (warning.count == 0) return false;
    warnings.push_back(std::move(warning));
    return true;
}

// A line with marks of its own that also holds a few pixels a shade off the
// separator colour: marks drawn in a slightly wrong colour, which mark
// nothing and so join the cells on either side.
void findStrayShades(const LineOf& line, const std::vector<std::int32_t>& marks, Colour separator,
                     std::vector<SheetWarning>& warnings) {
    const auto markCount = static_cast<std::int32_t>(marks.size());
    NearMissMarks warning = nearShadesOn(line, separator, markCount);
    if (!fewOf(warning.count, line.length() - markCount)) return;
    warnings.push_back(std::move(warning));
}

// Marks everywhere, or else marks side by side, each of which gives a cell
// column (row) 0 pixels wide.
void findCrowdedMarks(const LineOf& line, const std::vector<std::int32_t>& marks, Colour separator,
                      std::vector<SheetWarning>& warnings) {
    const auto count = static_cast<std::int32_t>(marks.size());
    const std::int32_t length = line.length();
    if (count >= kFewestCrowdedMarks && (length - count) * kMostlyMarksShare <= length) {
        MarksEverywhere warning;
        warning.line = line.line;
        warning.separator = separator;
        warning.marks = count;
        warning.length = length;
        std::size_t next = 0;
        for (std::int32_t p = 0; p < length; ++p) {
            if (next < marks.size() && marks[next] == p) {
                ++next;
                continue;
            }
            keepPlace(warning.others, line.place(p));
        }
        warnings.push_back(std::move(warning));
        return;
    }
    NeighbouringMarks warning;
    warning.line = line.line;
    for (std::size_t k = 1; k < marks.size(); ++k) {
        if (marks[k] != marks[k - 1] + 1) continue;
        ++warning.pairs;
        keepPlace(warning.firsts, line.place(marks[k - 1]));
    }
    if (warning.pairs > 0) warnings.push_back(std::move(warning));
}

void checkLine(const LineOf& line, const KeyColours& key, const SheetGrid& grid,
               const std::vector<std::int32_t>& marks, std::vector<SheetWarning>& warnings) {
    // The key's top pixel is always the last column mark, so one mark in
    // row 0 means the user marked no column at all; column 0 needs two.
    const auto markCount = static_cast<std::int32_t>(marks.size());
    if (markCount <= 1 && !findNearMiss(line, key.separator, markCount, warnings)) {
        if (line.line == SheetLine::Row0) {
            warnings.push_back(NoCellColumns{});
        } else {
            NoCellRows warning;
            if (markCount == 1) warning.onlyMark = marks[0];
            warnings.push_back(warning);
        }
    }
    // Without cells the line's marks shift no cell's number; the warnings
    // above say what is missing.
    if (grid.cells > 0) findCrowdedMarks(line, marks, key.separator, warnings);
    if (marks.size() > 1) findStrayShades(line, marks, key.separator, warnings);
}

// Which positions along a line are marks.
std::vector<bool> markedPositions(const std::vector<std::int32_t>& marks, std::int32_t length) {
    std::vector<bool> marked(static_cast<std::size_t>(length), false);
    for (const std::int32_t p : marks) marked[static_cast<std::size_t>(p)] = true;
    return marked;
}

bool isInk(Colour colour, const KeyColours& key) {
    if (colour == key.separator || colour == key.code0) return false;
    return colour == key.code3 || colour == key.code2 || colour == key.code1;
}

// The pixels of code 3, 2 or 1's colours on row 0 (from `from` on) or on
// column 0, which belong to no cell, when they are few among the line's
// pixels that are not marks.
std::vector<Place> strayInkOn(const LineOf& line, std::int32_t from,
                              const std::vector<std::int32_t>& marks, const KeyColours& key) {
    std::vector<Place> ink;
    for (std::int32_t p = from; p < line.length(); ++p)
        if (isInk(line.at(p), key)) ink.push_back(line.place(p));
    const auto marked = static_cast<std::int32_t>(
        std::count_if(marks.begin(), marks.end(), [&](std::int32_t p) { return p >= from; }));
    if (!fewOf(static_cast<std::int32_t>(ink.size()), line.length() - from - marked)) ink.clear();
    return ink;
}

// The pixels of code 3, 2 or 1's colours that lie in no cell: on the grid
// lines, before the first mark or beyond the last, and the few that stray
// onto row 0 or column 0 between the marks. The key's own five pixels do
// not count; the key column below them does, as a grid line.
InkOutsideCells findInkOutsideCells(const Bitmap& bitmap, const SheetModel& model) {
    const SheetGrid& grid = model.grid;
    const KeyColours& key = model.key;
    InkOutsideCells warning;
    const std::vector<bool> rowMark = markedPositions(grid.rowSeparators, bitmap.height);
    const std::vector<bool> columnMark = markedPositions(grid.columnSeparators, bitmap.width);
    const std::int32_t firstX = grid.columnSeparators.front();
    const std::int32_t lastX = grid.columnSeparators.back();
    const std::int32_t firstY = grid.rowSeparators.front();
    const std::int32_t lastY = grid.rowSeparators.back();
    // In a row that crosses cells only these columns lie outside them.
    std::vector<std::int32_t> outsideColumns;
    for (std::int32_t x = 1; x < bitmap.width; ++x)
        if (columnMark[static_cast<std::size_t>(x)] || x < firstX || x > lastX)
            outsideColumns.push_back(x);
    auto note = [&](std::int32_t x, std::int32_t y, Colour colour) {
        if (!isInk(colour, key)) return;
        // The key column is read as a grid line below the key; a reading
        // with the key moved up leaves the pixels it came from empty, and
        // one with the canvas cropped at the key has nothing right of it.
        if (x > model.keyColumn || (x == model.keyColumn && y < model.keyTop + kKeyLength)) return;
        ++warning.count;
        keepPlace(warning.places, {x, y});
    };
    // The corner (0, 0) belongs to row 0.
    for (const Place& place :
         strayInkOn(LineOf{bitmap, SheetLine::Row0}, 0, grid.columnSeparators, key))
        note(place.x, place.y, pixelAt(bitmap, place.x, place.y));
    for (const Place& place :
         strayInkOn(LineOf{bitmap, SheetLine::Column0}, 1, grid.rowSeparators, key))
        note(place.x, place.y, pixelAt(bitmap, place.x, place.y));
    for (std::int32_t y = 1; y < bitmap.height; ++y) {
        const Colour* row = rowPixels(bitmap, y);
        if (rowMark[static_cast<std::size_t>(y)] || y < firstY || y > lastY) {
            for (std::int32_t x = 1; x < bitmap.width; ++x) note(x, y, row[x]);
        } else {
            for (const std::int32_t x : outsideColumns) note(x, y, row[x]);
        }
    }
    return warning;
}

bool isThin(const CellBox& box) {
    return box.empty() || box.width <= 1 || box.height <= 1;
}

// Whether the cells' boxes hold at least `outside` pixels of code 3, 2 or
// 1's colours; the count stops there.
bool cellsHoldAsMuchInk(const Bitmap& bitmap, const SheetModel& model, std::int32_t outside) {
    std::int32_t inside = 0;
    for (std::int32_t n = 0; n < model.grid.cells; ++n) {
        const CellBox& box = model.boxes[static_cast<std::size_t>(n)];
        if (box.empty()) continue;
        const CellInterior cell = cellInterior(model.grid, n);
        for (std::int32_t y = box.miny; y <= box.maxy; ++y) {
            const Colour* row = rowPixels(bitmap, cell.top + y) + cell.left;
            for (std::int32_t x = box.minx; x <= box.maxx; ++x)
                if (isInk(row[x], model.key) && ++inside >= outside) return true;
        }
    }
    return false;
}

}  // namespace

ColourTally nearestKeyColour(Colour colour, const KeyColours& key) {
    const Colour colours[kKeyLength] = {key.separator, key.code3, key.code2, key.code1, key.code0};
    ColourTally nearest;
    nearest.colour = colour;
    std::int32_t best = -1;
    for (std::int32_t k = 0; k < kKeyLength; ++k) {
        const std::int32_t distance = distanceSquared(colour, colours[k]);
        if (best >= 0 && distance >= best) continue;
        best = distance;
        nearest.nearest = static_cast<KeyEntry>(k);
        nearest.nearestColour = colours[k];
    }
    return nearest;
}

bool isInkColour(Colour colour, const KeyColours& key) {
    return isInk(colour, key);
}

KeyEntry nearestKeyEntry(Colour colour, const KeyColours& key, std::int32_t entries) {
    const Colour colours[kKeyLength] = {key.separator, key.code3, key.code2, key.code1, key.code0};
    std::int32_t nearest = 0;
    std::int32_t best = distanceSquared(colour, colours[0]);
    for (std::int32_t k = 1; k < std::min(entries, kKeyLength); ++k) {
        const std::int32_t distance = distanceSquared(colour, colours[k]);
        if (distance >= best) continue;
        best = distance;
        nearest = k;
    }
    return static_cast<KeyEntry>(nearest);
}

// A sheet less than five pixels high reads the rest of its key from outside
// the image, which the ShortKey warning covers.
void checkKey(const Bitmap& bitmap, const KeyColours& key, std::vector<SheetWarning>& warnings) {
    checkKey(bitmap.width, bitmap.height, key, warnings);
}

void checkKey(std::int32_t width, std::int32_t height, const KeyColours& key,
              std::vector<SheetWarning>& warnings) {
    const std::int32_t held = std::min(height, kKeyLength);
    if (held < kKeyLength) warnings.push_back(ShortKey{height});
    const Colour colours[kKeyLength] = {key.separator, key.code3, key.code2, key.code1, key.code0};
    // Five pixels of one colour are no key at all: most often the canvas
    // is larger than the sheet, and the background fills that column.
    if (held == kKeyLength &&
        std::all_of(colours, colours + kKeyLength, [&](Colour c) { return c == colours[0]; })) {
        warnings.push_back(NoKey{colours[0], width - 1});
        return;
    }
    bool grouped[kKeyLength] = {};
    for (std::int32_t a = 0; a < held; ++a) {
        if (grouped[a]) continue;
        EqualKeyColours warning;
        warning.colour = colours[a];
        for (std::int32_t b = a; b < held; ++b) {
            if (colours[b] != colours[a]) continue;
            grouped[b] = true;
            warning.keys.push_back(static_cast<KeyEntry>(b));
        }
        if (warning.keys.size() > 1) warnings.push_back(std::move(warning));
    }
}

void checkMarks(const Bitmap& bitmap, const KeyColours& key, const SheetGrid& grid,
                std::vector<SheetWarning>& warnings) {
    checkLine(LineOf{bitmap, SheetLine::Row0}, key, grid, grid.columnSeparators, warnings);
    checkLine(LineOf{bitmap, SheetLine::Column0}, key, grid, grid.rowSeparators, warnings);
}

void checkMarks(const SheetLines& lines, const KeyColours& key, const SheetGrid& grid,
                std::vector<SheetWarning>& warnings) {
    checkLine(LineOf{lines, SheetLine::Row0}, key, grid, grid.columnSeparators, warnings);
    checkLine(LineOf{lines, SheetLine::Column0}, key, grid, grid.rowSeparators, warnings);
}

bool inkOnLines(const SheetLines& lines, const KeyColours& key) {
    const auto ink = [&](Colour colour) { return isInk(colour, key); };
    return std::any_of(lines.row0.begin(), lines.row0.end(), ink) ||
           std::any_of(lines.column0.begin(), lines.column0.end(), ink);
}

// The same rows and columns as findInkOutsideCells reads.
OutsideCells::OutsideCells(const SheetModel& model)
    : model_(model), rowMark_(markedPositions(model.grid.rowSeparators, model.height)) {
    const SheetGrid& grid = model.grid;
    const std::vector<bool> columnMark = markedPositions(grid.columnSeparators, model.width);
    for (std::int32_t x = 1; x < model.width; ++x)
        if (columnMark[static_cast<std::size_t>(x)] || x < grid.columnSeparators.front() ||
            x > grid.columnSeparators.back())
            outsideColumns_.push_back(x);
}

bool OutsideCells::inkAt(std::int32_t x, std::int32_t y, Colour colour) const {
    if (!isInk(colour, model_.key)) return false;
    return x < model_.keyColumn || (x == model_.keyColumn && y >= model_.keyTop + kKeyLength);
}

bool OutsideCells::inkOnRow(const Colour* row, std::int32_t y) const {
    const SheetGrid& grid = model_.grid;
    const auto noted = [&](std::int32_t x) { return inkAt(x, y, row[x]); };
    if (rowMark_[static_cast<std::size_t>(y)] || y < grid.rowSeparators.front() ||
        y > grid.rowSeparators.back()) {
        for (std::int32_t x = 1; x < model_.width; ++x)
            if (noted(x)) return true;
        return false;
    }
    return std::any_of(outsideColumns_.begin(), outsideColumns_.end(), noted);
}

void checkCells(const Bitmap& bitmap, const SheetModel& model,
                std::vector<SheetWarning>& warnings) {
    const SheetGrid& grid = model.grid;
    // Without cells, the warnings about row 0 and column 0 say why.
    if (grid.cells <= 0 || !model.trimmed()) return;
    InkOutsideCells ink = findInkOutsideCells(bitmap, model);
    if (ink.count == 0) return;
    const auto thin =
        static_cast<std::int32_t>(std::count_if(model.boxes.begin(), model.boxes.end(), isThin));
    // A grid is misread when nearly every cell came out empty or thin and
    // the drawing lies more outside the cells than in them; a half-drawn
    // template with a stray pixel has its few drawn cells and little ink
    // outside.
    if (thin * 100 >= grid.cells * kDegeneratePercent &&
        !cellsHoldAsMuchInk(bitmap, model, ink.count)) {
        // The misread grid is the cause: its warning takes the place of the
        // ink's, and with the whole grid misread single pairs of marks are
        // no news.
        dropWarnings<NeighbouringMarks>(warnings);
        // Row 0 or column 0 all marks thins every cell by itself: its warning
        // names that cause, and the misread grid only follows from it.
        // (std::any_of over the iterators: libc++ 14 has no ranges::any_of.)
        if (std::any_of(warnings.begin(), warnings.end(), [](const SheetWarning& warning) {
                return std::holds_alternative<MarksEverywhere>(warning);
            }))
            return;
        warnings.push_back(DegenerateGrid{thin, grid.cells, ink.count, std::move(ink.places),
                                          bitmap.width - 1, model.key});
        return;
    }
    warnings.push_back(std::move(ink));
}

}  // namespace cellpack
