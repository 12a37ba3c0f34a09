// SPDX-License-Identifier: MIT
// The whole packing of a loaded sheet: the sheet model (key, grid, every
// box), then the file sized from the boxes and filled cell by cell, and
// what the run must tell the user about the sheet. cellpack's run, the fuzz
// targets and the tests all pack through packSheet, so they cannot drift
// apart.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "encode/packed/off_key.h"
#include "encode/packed/pack_rows.h"
#include "encode/packed/packed_writer.h"
#include "image/bitmap.h"
#include "image/pixel_store.h"
#include "sheet/sheet_model.h"
#include "sheet/sheet_progress.h"
#include "sheet/sheet_warnings.h"
#include "sheet/snap_to_key.h"

namespace cellpack {

struct PackedSheet {
    SheetModel model;
    // Why the grid does not fit the file format (checkFormatLimits); empty
    // when the sheet was packed. A refused sheet has no bytes.
    std::string refusal;
    // The model's warnings, then the off-key pixels found while coding.
    std::vector<SheetWarning> warnings;
    // The finished file. Left uninitialised when allocated: the header, box
    // bytes and packed rows write every byte, and zeroing it first would be
    // a pass over the whole file. A large one sits on huge pages, whose
    // first touch costs a page fault for each 2 MiB rather than each 4 KiB.
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> storage;
    std::int32_t size = 0;    // what computeFileSize found
    std::int32_t filled = 0;  // where the encoding pass stopped; equal to size

    bool packed() const { return refusal.empty(); }
    std::span<const std::uint8_t> bytes() const {
        return {storage.data(), static_cast<std::size_t>(size)};
    }
};

// Packs `bitmap`, telling `progress` every step from "counting columns" on:
// the grid, then every cell's box and preview rows. A sheet too large for
// the format stops after the grid, with `refusal` set.
PackedSheet packSheet(const Bitmap& bitmap, SheetProgress& progress);

// The same, read as `reading` asks: with nearest, `bitmap` is first snapped
// to the key in place (snapToNearestKey), and what that changed is the
// first of the warnings. Without it, the packing above, the bitmap as it is.
PackedSheet packSheet(Bitmap& bitmap, SheetProgress& progress, const SheetReading& reading);

// The encoding pass over a model that fits the format: for every cell in
// visiting order, its box bytes and its packed rows, to `out`, whose buffer
// computeFileSize made exactly large enough. Answers the tally of pixels of
// no key colour (count 0 when there are none).
OffKeyInCells encodeCells(const Bitmap& bitmap, const SheetModel& model, PackedWriter& out,
                          SheetProgress& progress);

// The steps of encodeCells that the band pass (pack_bands.h) shares: one
// cell's off-key pixels added to the sheet's tally, and the tally's most
// common colours, their count and places, once every cell is coded.
void tallyOffKey(const OffKeyPixels& inCell, const SheetGrid& grid, std::int32_t cellNumber,
                 OffKeyInCells& tally);
void finishOffKey(OffKeyTally& sheetTally, const KeyColours& key, OffKeyInCells& offKey);

}  // namespace cellpack
