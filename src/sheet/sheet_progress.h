// SPDX-License-Identifier: MIT
// What the passes over a sheet tell as they go. The report shows every
// step the moment it is done (the grid's counts once the scans are over, a
// cell's box lines when its coding starts, each preview row when its packed
// row is complete), so the computing code tells this interface instead of
// printing; src/report implements it for the console. Every step does
// nothing by default, for callers that want no report, and such a caller
// says so with showsCells, so that the preview rows are never built.
#pragma once

#include <cstdint>
#include <string>

#include "sheet/layout.h"
#include "sheet/trim.h"

namespace cellpack {

class SheetProgress {
public:
    virtual ~SheetProgress() = default;

    virtual void countingColumns() {}
    virtual void columnsCounted(std::int32_t /*columns*/) {}
    virtual void countingRows() {}
    virtual void rowsCounted(std::int32_t /*rows*/) {}
    // The cell count and the largest interiors are known.
    virtual void gridMeasured(const SheetGrid& /*grid*/) {}
    // False when the cells' lines would be thrown away: a pass may then
    // skip previewRow and previewRowDone, and the making of the rows.
    virtual bool showsCells() const { return false; }
    // Cell `number` is about to be coded, with this box.
    virtual void cellStarted(std::int32_t /*number*/, const CellBox& /*box*/) {}
    // Room for the `count` preview characters of the next packed row, to
    // be filled in place; the row is done at previewRowDone.
    virtual char* previewRow(std::int32_t count) {
        discarded_.resize(static_cast<std::size_t>(count));
        return discarded_.data();
    }
    virtual void previewRowDone() {}

private:
    std::string discarded_;
};

}  // namespace cellpack
