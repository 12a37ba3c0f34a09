// The whole packing of a loaded sheet: key, grid, sizing pass and encoding
// pass, giving the finished file in memory and what the run must tell the
// user about the sheet. cellpack's run, the fuzz targets and the tests all
// pack through this one function, so they cannot drift apart.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "image/bitmap.h"
#include "layout/layout.h"

namespace cellpack {

enum class SheetWarningKind {
    NoCellRows,  // column 0 holds no separator pixel
};

// Something about the sheet that is legal but most likely a mistake. The
// packed file is the same with or without it; the run decides how to say it.
struct SheetWarning {
    SheetWarningKind kind = SheetWarningKind::NoCellRows;
};

struct PackedSheet {
    KeyColours key;
    SheetGrid grid;
    // Why the grid does not fit the file format (checkFormatLimits); empty
    // when the sheet was packed. A refused sheet has no bytes.
    std::string refusal;
    std::vector<SheetWarning> warnings;  // in the order they were found
    // The finished file. Left uninitialised when allocated: the header, box
    // bytes and packed rows write every byte, and zeroing it first would be
    // a pass over the whole file.
    std::unique_ptr<std::uint8_t[]> storage;
    std::int32_t size = 0;    // what the sizing pass found
    std::int32_t filled = 0;  // where the encoding pass stopped; equal to size

    bool packed() const { return refusal.empty(); }
    std::span<const std::uint8_t> bytes() const {
        return {storage.get(), static_cast<std::size_t>(size)};
    }
};

// Packs `bitmap`, printing the report from "counting columns" on: the grid
// lines, then every cell's block. A sheet too large for the format stops
// after the grid lines, with `refusal` set.
PackedSheet packSheet(const Bitmap& bitmap, Console& report);

// The encoding pass: for every cell in visiting order, its "Cell #" and box
// lines, its box bytes and its packed rows with their preview rows, into a
// buffer that the sizing pass made exactly large enough.
void encodeCells(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key,
                 std::span<std::uint8_t> buffer, std::int32_t& writePosition, Console& report);

}  // namespace cellpack
