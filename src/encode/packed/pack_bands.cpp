// SPDX-License-Identifier: MIT
#include "encode/packed/pack_bands.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "encode/packed/packfile.h"
#include "sheet/cause_checks.h"
#include "sheet/sheet_causes.h"
#include "sheet/sheet_checks.h"

namespace cellpack {
namespace {

constexpr std::int32_t kKeyLength = 5;
// Rows read at a time outside the cell rows (above the first mark, below
// the last, the marks' rows): few, since most such bands are one row, and
// the buffer's pages count only once they are written.
constexpr std::int32_t kOutsideBandRows = 64;

// Rows of column 0 read at a time while its first two row marks are looked for.
constexpr std::int32_t kProbeRows = 64;

// The key column and row 0, each read at once.
Result<SheetLines> readKeyAndRow0(SheetRows& rows) {
    SheetLines lines;
    lines.width = rows.width();
    lines.height = rows.height();
    const std::int32_t keyRows = std::min(lines.height, kKeyLength);
    if (Status read = rows.readColumn(lines.width - 1, 0, keyRows, lines.keyPixels); !read)
        return fail(read.error());
    lines.row0.resize(static_cast<std::size_t>(lines.width));
    if (Status read = rows.readRows(0, 1, lines.row0.data()); !read) return fail(read.error());
    lines.column0.resize(static_cast<std::size_t>(lines.height));
    return lines;
}

// Column 0, a few bytes read for each of its rows.
Status readColumn0(SheetRows& rows, SheetLines& lines) {
    return rows.readColumn(0, 0, lines.height, lines.column0.data());
}

// The first gap between the column marks of row 0; 0 with fewer than two.
std::int32_t columnSpacing(const SheetLines& lines, Colour separator) {
    const auto first = std::find(lines.row0.begin(), lines.row0.end(), separator);
    if (first == lines.row0.end()) return 0;
    const auto second = std::find(first + 1, lines.row0.end(), separator);
    return second == lines.row0.end() ? 0 : static_cast<std::int32_t>(second - first);
}

// Column 0 read down to its first row mark and its second, and below the
// first guessed: a mark every as many rows as lie between those two, a
// colour other than the separator on the rows between. Reading the whole
// column costs a read for each row of the sheet (on the benchmark sheet
// 3,841 of them, about a seventh of the run), while the bands read every
// row anyway: the guess is checked against them as they come. The second
// mark is looked for first where the spacing of the column marks would put
// it, one read, and else row by row. The answer is the first row guessed,
// the height when none is.
Result<std::int32_t> readColumn0Head(SheetRows& rows, SheetLines& lines, Colour separator) {
    std::vector<Colour>& column = lines.column0;
    auto at = [&](std::int32_t y) -> Colour& { return column[static_cast<std::size_t>(y)]; };
    std::int32_t end = 0;  // rows [0, end) read
    std::int32_t first = -1;
    for (; first < 0 && end < lines.height; ++end) {
        if (Status read = rows.readColumn(0, end, end + 1, &at(end)); !read)
            return fail(read.error());
        if (at(end) == separator) first = end;
    }
    if (first < 0) return end;
    std::int32_t second = -1;
    const std::int32_t spacing = columnSpacing(lines, separator);
    if (spacing > 0 && first + spacing < lines.height) {
        Colour pixel = 0;
        if (Status read = rows.readColumn(0, first + spacing, first + spacing + 1, &pixel); !read)
            return fail(read.error());
        if (pixel == separator) second = first + spacing;
    }
    while (second < 0 && end < lines.height) {
        const std::int32_t from = end;
        end = std::min(lines.height, from + kProbeRows);
        if (Status read = rows.readColumn(0, from, end, &at(from)); !read)
            return fail(read.error());
        for (std::int32_t y = from; y < end && second < 0; ++y)
            if (at(y) == separator) second = y;
    }
    if (second < 0) return end;
    const Colour other = separator ^ 1u;
    for (std::int32_t y = end; y < lines.height; ++y)
        at(y) = (y - first) % (second - first) == 0 ? separator : other;
    return end;
}

// The guessed part of column 0, rows `from` on, put right as the bands
// read them; a row whose mark was guessed wrong ends the guess.
class Column0Guess {
public:
    Column0Guess(std::vector<Colour>& column, std::int32_t from, Colour separator)
        : column_(column), from_(from), separator_(separator) {}

    // Whether row y of column 0, read as `colour`, is a mark where one was
    // guessed and only there; the colour replaces the guess.
    bool confirm(std::int32_t y, Colour colour) {
        if (y < from_) return true;
        Colour& guessed = column_[static_cast<std::size_t>(y)];
        if ((guessed == separator_) != (colour == separator_)) return false;
        guessed = colour;
        return true;
    }

private:
    std::vector<Colour>& column_;
    std::int32_t from_;
    Colour separator_;
};

// Whether the key and the grid leave anything for the whole-sheet checks:
// a warning, a grid the format cannot hold, a mark that may be missing, ink
// on row 0 or column 0.
bool needsWholeSheet(const SheetLines& lines, const SheetModel& model) {
    return !model.warnings.empty() || model.grid.cells <= 0 || !checkFormatLimits(model.grid) ||
           mayMissMark(model.grid) || inkOnLines(lines, model.key);
}

// The largest packed file a grid can give: every cell's box its whole
// interior. The pass writes into it and ends where its cells end.
std::size_t mostBytes(const SheetGrid& grid) {
    const std::size_t cell =
        static_cast<std::size_t>(kBoxSize) + static_cast<std::size_t>(grid.maxHeight) *
                                                 static_cast<std::size_t>((grid.maxWidth + 3) / 4);
    return static_cast<std::size_t>(kHeaderSize) + static_cast<std::size_t>(grid.cells) * cell;
}

// The pass over the bands, top to bottom. A cell row's band is read from
// the file once; each of its cells is decoded from it into one small
// buffer, which stays in the cache while the cell is trimmed and coded.
class BandPass {
public:
    // With `guess`, the pass also puts column 0 right, and gives up at the
    // first row mark guessed wrong.
    BandPass(SheetRows& rows, PackedSheet& sheet, SheetProgress& progress, Column0Guess* guess)
        : rows_(rows),
          guess_(guess),
          sheet_(sheet),
          model_(sheet.model),
          progress_(progress),
          outside_(sheet.model),
          out_(std::span(sheet.storage.data(), sheet.storage.size())) {
        band_.resize(static_cast<std::size_t>(kOutsideBandRows) *
                     static_cast<std::size_t>(model_.width));
        cell_.resize(static_cast<std::size_t>(model_.grid.maxHeight) *
                     static_cast<std::size_t>(model_.grid.maxWidth + 1));
        const std::vector<std::int32_t>& marks = model_.grid.columnSeparators;
        cellMarks_.assign(marks.begin(), marks.end() - 1);
    }

    // False when the sheet is left to the whole-sheet path.
    Result<bool> run() {
        writeFileHeader(out_, model_.grid);
        model_.boxes.reserve(static_cast<std::size_t>(model_.grid.cells));
        const std::vector<std::int32_t>& marks = model_.grid.rowSeparators;
        Result<bool> clean = lookOutside(0, marks.front() + 1);
        for (std::int32_t i = 0; clean && *clean && i < model_.grid.rows; ++i) {
            clean = packCellRow(i);
            if (!clean || !*clean) break;
            const std::int32_t below = marks[static_cast<std::size_t>(i) + 1];
            clean = lookOutside(below, i + 1 < model_.grid.rows ? below + 1 : model_.height);
        }
        if (!clean || !*clean) return clean;
        sheet_.size = static_cast<std::int32_t>(out_.position());
        sheet_.filled = sheet_.size;
        finishOffKey(sheetTally_, model_.key, offKey_);
        return true;
    }

    OffKeyInCells& offKey() { return offKey_; }

private:
    Colour* row(std::int32_t r) {
        return band_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(model_.width);
    }

    // Whether rows [first, end) hold no ink outside the cells.
    bool clearOutside(std::int32_t first, std::int32_t end) {
        for (std::int32_t y = std::max(first, 1); y < end; ++y)
            if (outside_.inkOnRow(row(y - first), y)) return false;
        return true;
    }

    // Rows of no cell's interior, read a bounded band at a time.
    Result<bool> lookOutside(std::int32_t first, std::int32_t end) {
        for (std::int32_t y = first; y < end; y += kOutsideBandRows) {
            const std::int32_t stop = std::min(end, y + kOutsideBandRows);
            if (Status read = rows_.readRows(y, stop, band_.data()); !read)
                return fail(read.error());
            if (guess_ != nullptr)
                for (std::int32_t r = y; r < stop; ++r)
                    if (!guess_->confirm(r, row(r - y)[0])) return false;
            if (!clearOutside(y, stop)) return false;
        }
        return true;
    }

    // Whether the columns outside the cells hold no ink in rows [first, end)
    // of a cell row, read a column at a time from the band.
    Result<bool> clearOutsideColumns(std::int32_t first, std::int32_t end) {
        for (const std::int32_t x : outside_.columns()) {
            // The column marks left of a cell are read with the cell.
            if (std::binary_search(cellMarks_.begin(), cellMarks_.end(), x)) continue;
            if (Status read = rows_.readColumns(first, end, x, x + 1, cell_.data()); !read)
                return fail(read.error());
            for (std::int32_t y = first; y < end; ++y)
                if (outside_.inkAt(x, y, cell_[static_cast<std::size_t>(y - first)])) return false;
        }
        return true;
    }

    // Cell row i: its band read once, then each of its cells decoded from
    // it into the cell buffer with the column mark on its left, which lies
    // outside every cell and is looked at for ink, then trimmed and coded,
    // in visiting order.
    Result<bool> packCellRow(std::int32_t i) {
        const SheetGrid& grid = model_.grid;
        const std::int32_t top = grid.rowSeparators[static_cast<std::size_t>(i)] + 1;
        const std::int32_t height = interiorHeight(grid, i);
        if (height <= 0) return packEmptyCells(i);
        const Result<bool> clear = clearOutsideColumns(top, top + height);
        if (!clear || !*clear) return clear;
        // Column 0 is the first cell's mark column, or read on its own.
        if (guess_ != nullptr && grid.columnSeparators.front() != 0) {
            if (Status read = rows_.readColumns(top, top + height, 0, 1, cell_.data()); !read)
                return fail(read.error());
            if (!confirmColumn0(top, height, 1)) return false;
        }
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            const std::int32_t cellNumber = i * grid.columns + j;
            const std::int32_t width = interiorWidth(grid, j);
            const std::int32_t mark = grid.columnSeparators[static_cast<std::size_t>(j)];
            if (Status read =
                    rows_.readColumns(top, top + height, mark, mark + 1 + width, cell_.data());
                !read)
                return fail(read.error());
            if (mark >= 1 && !clearMarkColumn(mark, top, height, width + 1)) return false;
            if (mark == 0 && guess_ != nullptr && !confirmColumn0(top, height, width + 1))
                return false;
            CellPixels pixels;
            pixels.sheetX = mark + 1;
            pixels.sheetY = top;
            pixels.stride = width + 1;
            pixels.origin = cell_.data() + 1;
            packCell(cellNumber,
                     trimCellAt(pixels.origin, pixels.stride, width, height, model_.key.separator),
                     pixels);
        }
        return true;
    }

    // Whether the mark column x, the first of each row of `stride` in the
    // cell buffer, holds no ink.
    bool clearMarkColumn(std::int32_t x, std::int32_t top, std::int32_t height,
                         std::int32_t stride) const {
        for (std::int32_t r = 0; r < height; ++r)
            if (outside_.inkAt(
                    x, top + r,
                    cell_[static_cast<std::size_t>(r) * static_cast<std::size_t>(stride)]))
                return false;
        return true;
    }

    // Whether column 0 of rows [top, top + height), the first of each row of
    // `stride` in the cell buffer, confirms the guess.
    bool confirmColumn0(std::int32_t top, std::int32_t height, std::int32_t stride) {
        for (std::int32_t r = 0; r < height; ++r)
            if (!guess_->confirm(
                    top + r, cell_[static_cast<std::size_t>(r) * static_cast<std::size_t>(stride)]))
                return false;
        return true;
    }

    // A cell row no pixel high: its cells are empty, with no pixel to read.
    Result<bool> packEmptyCells(std::int32_t i) {
        const SheetGrid& grid = model_.grid;
        for (std::int32_t j = 0; j < grid.columns; ++j)
            packCell(i * grid.columns + j,
                     trimCellAt(nullptr, 0, interiorWidth(grid, j), 0, model_.key.separator),
                     CellPixels{});
        return true;
    }

    void packCell(std::int32_t cellNumber, const CellBox& box, const CellPixels& pixels) {
        model_.boxes.push_back(box);
        progress_.cellStarted(cellNumber, model_.boxes.back());
        writeCellBox(out_, model_.boxes.back());
        const CellJob job{model_.boxes.back(), pixels, model_.key, out_};
        packCellRows(job, progress_, inCell_, &sheetTally_);
        tallyOffKey(inCell_, model_.grid, cellNumber, offKey_);
    }

    SheetRows& rows_;
    Column0Guess* guess_;
    PackedSheet& sheet_;
    SheetModel& model_;
    SheetProgress& progress_;
    const OutsideCells outside_;
    PackedWriter out_;
    PixelStore band_;  // rows of no cell's interior
    PixelStore cell_;  // one cell's interior and the mark left of it, or a column
    std::vector<std::int32_t> cellMarks_;  // the column marks left of a cell
    OffKeyInCells offKey_;
    OffKeyPixels inCell_;
    OffKeyTally sheetTally_;
};

// The model's first facts, from the key column and row 0 and the column
// 0 in `lines`: the key, the grid (told to `progress`), the key's warnings.
void startModel(const SheetLines& lines, SheetModel& model, SheetProgress& progress) {
    model.width = lines.width;
    model.height = lines.height;
    model.keyColumn = lines.width - 1;
    model.grid = buildSheetGrid(lines, model.key.separator, progress);
    checkKey(model.width, model.height, model.key, model.warnings);
}

// The band pass over a model whose grid is known; false when the sheet is
// left to the whole-sheet path or, with `guess`, a mark was guessed wrong.
Result<bool> packBands(SheetRows& rows, PackedSheet& sheet, SheetProgress& progress,
                       Column0Guess* guess, OffKeyInCells& offKey) {
    // Left unfilled, as packSheet leaves it: the pass writes every byte up
    // to where it ends.
    sheet.storage.resize(mostBytes(sheet.model.grid));
    BandPass pass(rows, sheet, progress, guess);
    Result<bool> packed = pass.run();
    // A pass that packed the sheet read every row: what the rows' decoder
    // refuses in them is known.
    if (packed && *packed)
        if (Status refused = rows.refusal(); !refused) return fail(refused.error());
    offKey = std::move(pass.offKey());
    return packed;
}

// The packed sheet, its off-key warning added; empty when the cells must be
// looked at whole for a key in the wrong order, as when every drawn cell
// fills its interior.
std::optional<PackedSheet> finishSheet(PackedSheet& sheet, OffKeyInCells& offKey) {
    if (mayBeKeyOutOfOrder(sheet.model)) return std::nullopt;
    if (offKey.count > 0 && !offKeyFollowsFromCause(sheet.warnings, offKey))
        addOffKeyWarning(std::move(offKey), sheet.warnings);
    return std::optional<PackedSheet>(std::move(sheet));
}

// Column 0 read whole before the pass: the marks' checks come first.
Result<std::optional<PackedSheet>> packReadingColumn0(SheetRows& rows, SheetProgress& progress) {
    Result<SheetLines> lines = readKeyAndRow0(rows);
    if (!lines) return fail(lines.error());
    if (Status read = readColumn0(rows, *lines); !read) return fail(read.error());
    PackedSheet sheet;
    SheetModel& model = sheet.model;
    model.key = readKeyColours(*lines);
    startModel(*lines, model, progress);
    checkMarks(*lines, model.key, model.grid, model.warnings);
    if (needsWholeSheet(*lines, model)) return std::optional<PackedSheet>{};
    OffKeyInCells offKey;
    const Result<bool> packed = packBands(rows, sheet, progress, nullptr, offKey);
    if (!packed) return fail(packed.error());
    if (!*packed) return std::optional<PackedSheet>{};
    return finishSheet(sheet, offKey);
}

// Column 0 guessed below its second mark and put right by the pass, whose
// bands read every row: its checks come once the last band is read, and
// decide as they would have before the pass. `again` is set where only
// column 0 read whole can decide: a mark guessed wrong, or a pass given up
// (for a grid that may not be the sheet's).
Result<std::optional<PackedSheet>> packGuessing(SheetRows& rows, SheetProgress& progress,
                                                bool& again) {
    Result<SheetLines> lines = readKeyAndRow0(rows);
    if (!lines) return fail(lines.error());
    PackedSheet sheet;
    SheetModel& model = sheet.model;
    model.key = readKeyColours(*lines);
    const Result<std::int32_t> guessedFrom = readColumn0Head(rows, *lines, model.key.separator);
    if (!guessedFrom) return fail(guessedFrom.error());
    startModel(*lines, model, progress);
    Column0Guess guess(lines->column0, *guessedFrom, model.key.separator);
    // Ink on column 0 and the marks' checks wait for the real column.
    const SheetGrid& grid = model.grid;
    if (!model.warnings.empty() || grid.cells <= 0 || !checkFormatLimits(grid) ||
        mayMissMark(grid)) {
        again = true;
        return std::optional<PackedSheet>{};
    }
    OffKeyInCells offKey;
    const Result<bool> packed = packBands(rows, sheet, progress, &guess, offKey);
    if (!packed) return fail(packed.error());
    if (!*packed) {
        again = true;
        return std::optional<PackedSheet>{};
    }
    checkMarks(*lines, model.key, model.grid, model.warnings);
    if (needsWholeSheet(*lines, model)) return std::optional<PackedSheet>{};
    return finishSheet(sheet, offKey);
}

Result<std::optional<PackedSheet>> packEveryBand(SheetRows& rows, SheetProgress& progress,
                                                 const std::function<void()>& forget) {
    if (forget) {
        bool again = false;
        Result<std::optional<PackedSheet>> guessed = packGuessing(rows, progress, again);
        if (!guessed || !again) return guessed;
        forget();
    }
    return packReadingColumn0(rows, progress);
}

}  // namespace

Result<std::optional<PackedSheet>> packSheetInBands(SheetRows& rows, SheetProgress& progress,
                                                    const std::function<void()>& forget) {
    Result<std::optional<PackedSheet>> packed = packEveryBand(rows, progress, forget);
    // A fault the rows' decoder met as the pass read, or after the last
    // row, is for the whole-sheet path to say, as if the sheet had not
    // opened for the pass.
    if (rows.decodeStopped()) return std::optional<PackedSheet>{};
    return packed;
}

}  // namespace cellpack
