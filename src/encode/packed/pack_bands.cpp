// SPDX-License-Identifier: MIT
#include "encode/packed/pack_bands.h"

#include <algorithm>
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

Result<SheetLines> readLines(SheetRows& rows) {
    SheetLines lines;
    lines.width = rows.width();
    lines.height = rows.height();
    const std::int32_t keyRows = std::min(lines.height, kKeyLength);
    if (Status read = rows.readColumn(lines.width - 1, 0, keyRows, lines.keyPixels); !read)
        return fail(read.error());
    lines.row0.resize(static_cast<std::size_t>(lines.width));
    if (Status read = rows.readRows(0, 1, lines.row0.data()); !read) return fail(read.error());
    lines.column0.resize(static_cast<std::size_t>(lines.height));
    if (Status read = rows.readColumn(0, 0, lines.height, lines.column0.data()); !read)
        return fail(read.error());
    return lines;
}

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
    BandPass(SheetRows& rows, PackedSheet& sheet, SheetProgress& progress)
        : rows_(rows),
          sheet_(sheet),
          model_(sheet.model),
          progress_(progress),
          outside_(sheet.model),
          out_(std::span(sheet.storage.get(), mostBytes(sheet.model.grid))) {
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
        for (std::int32_t j = 0; j < grid.columns; ++j) {
            const std::int32_t cellNumber = i * grid.columns + j;
            const std::int32_t width = interiorWidth(grid, j);
            const std::int32_t mark = grid.columnSeparators[static_cast<std::size_t>(j)];
            if (Status read =
                    rows_.readColumns(top, top + height, mark, mark + 1 + width, cell_.data());
                !read)
                return fail(read.error());
            if (mark >= 1 && !clearMarkColumn(mark, top, height, width + 1)) return false;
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

}  // namespace

Result<std::optional<PackedSheet>> packSheetInBands(SheetRows& rows, SheetProgress& progress) {
    Result<SheetLines> lines = readLines(rows);
    if (!lines) return fail(lines.error());
    PackedSheet sheet;
    SheetModel& model = sheet.model;
    model.width = lines->width;
    model.height = lines->height;
    model.keyColumn = lines->width - 1;
    model.key = readKeyColours(*lines);
    model.grid = buildSheetGrid(*lines, model.key.separator, progress);
    checkKey(model.width, model.height, model.key, model.warnings);
    checkMarks(*lines, model.key, model.grid, model.warnings);
    if (needsWholeSheet(*lines, model)) return std::optional<PackedSheet>{};

    // Left uninitialised (new[] without braces, as packSheet does): the pass
    // writes every byte up to where it ends.
    sheet.storage.reset(new std::uint8_t[mostBytes(model.grid)]);
    BandPass pass(rows, sheet, progress);
    const Result<bool> packed = pass.run();
    if (!packed) return fail(packed.error());
    // Cells that each fill their interior are looked at again for a key
    // in the wrong order, which reads them whole.
    if (!*packed || mayBeKeyOutOfOrder(model)) return std::optional<PackedSheet>{};
    OffKeyInCells& offKey = pass.offKey();
    if (offKey.count > 0 && !offKeyFollowsFromCause(sheet.warnings, offKey))
        addOffKeyWarning(std::move(offKey), sheet.warnings);
    return std::optional<PackedSheet>(std::move(sheet));
}

}  // namespace cellpack
