// SPDX-License-Identifier: MIT
// A sheet whose rows can be read in any order, a band at a time, without
// the whole sheet in memory: an uncompressed image in a regular file. The
// decoder offers rows as colour values; the sheet code decides which rows
// it asks for and when.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.h"
#include "image/bitmap.h"
#include "image/decoded_sheet.h"
#include "image/decoder_warnings.h"

namespace cellpack {

class SheetRows {
public:
    virtual ~SheetRows() = default;

    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;

    // Rows `first` to `end` - 1 (row 0 at the top) as colours, one row of
    // width() after another, into `out`.
    virtual Status readRows(std::int32_t first, std::int32_t end, Colour* out) = 0;

    // Columns `left` to `right` - 1 of the same rows, each row's run of
    // right - left colours after the other's: a cell of a band, decoded
    // into a buffer small enough to stay in the cache while it is trimmed
    // and coded. The band is read once for all its cells.
    virtual Status readColumns(std::int32_t first, std::int32_t end, std::int32_t left,
                               std::int32_t right, Colour* out) = 0;

    // The pixel in column `x` of rows `first` to `end` - 1, into `out`: a
    // few bytes read for each row.
    virtual Status readColumn(std::int32_t x, std::int32_t first, std::int32_t end,
                              Colour* out) = 0;

    // What the decoder passed over in the rows read by readRows and
    // readColumns so far, as the whole-sheet decoder would say it once
    // every row has been read; it may look once more at the last band read.
    virtual std::vector<DecoderWarning> warnings() = 0;

    // Why the whole-sheet decoder refuses the pixels of the rows read by
    // readRows and readColumns so far, once every row has been read: a
    // fault that only the pixel data shows (a palette index beyond the
    // palette), said as that decoder says it. Rows read by readColumn alone
    // are not looked at, and their colours may be of such an index.
    virtual Status refusal() const { return {}; }

    // True when the rows' decoder, decoding on as the pass reads, stopped
    // on a fault in the file: a read of the rows past it failed, or the
    // chunks after them are at fault. The pass then gives the sheet up,
    // and the whole-sheet decoder says what the fault is. Waits for the
    // decoder to end.
    virtual bool decodeStopped() { return false; }

    // The whole sheet, as its whole-sheet decoder gives it, where the
    // reader already holds every row (a PNG decoded once, front to back);
    // the reader is then used up. Nothing where the whole sheet is to be
    // decoded from the file again.
    virtual std::optional<DecodedSheet> takeWhole() { return std::nullopt; }
};

}  // namespace cellpack
