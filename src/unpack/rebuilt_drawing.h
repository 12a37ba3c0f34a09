// SPDX-License-Identifier: MIT
// Drawing the sheet that cellunpack rebuilds, as a 24-bit BMP or an 8-bit
// palette PNG: the grid marks, the key, and every record's box drawn at its
// place in the colours of its codes, the separator colour everywhere else.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "cellpack/cellfile.h"
#include "sheet/sheet_model.h"
#include "unpack/rebuilt_model.h"

namespace cellpack {

// The colour of the grid lines drawn inside a rebuilt sheet: none of the
// key's, so the lines show where each cell ends and change nothing cellpack
// reads.
Colour guideColour(const KeyColours& key);

// A box of pixel codes drawn into one cell of a sheet: its place in the
// cell's interior, and for each pixel, row by row, a code 0 to 3 drawn in
// that code's colour or kEmptyPixel, left in the separator colour.
struct DrawnCell {
    std::int32_t index = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> codes;
};
inline constexpr std::uint8_t kEmptyPixel = 0xFF;

// The sheet of `model` (plannedModel of its plan) with `cells` drawn, in
// memory, as a decoder would give it.
Bitmap drawSheetPixels(const SheetModel& model, std::span<const DrawnCell> cells);

// A sheet drawn in memory (drawSheetPixels, in the colours of `key` and
// its guide colour) as a 24-bit BMP, or as an 8-bit palette PNG or why it
// cannot be (a build without PNG support).
std::vector<std::uint8_t> sheetPixelsBmp(const Bitmap& sheet);
Result<std::vector<std::uint8_t>> sheetPixelsPng(const Bitmap& sheet, const KeyColours& key);

// `model` is rebuiltModel of `file`: its grid and key say where and in what
// colours, the file's records give the codes.
std::vector<std::uint8_t> drawSheet(const SheetModel& model, const CellFile& file);

// The same sheet as an 8-bit palette PNG, or why it cannot be written (a
// build without PNG support).
Result<std::vector<std::uint8_t>> drawSheetPng(const SheetModel& model, const CellFile& file);

// The default colours (magenta separator, then black, grey, light grey and
// white for codes 3 to 0) on the grid of `plan`.
std::vector<std::uint8_t> drawSheet(const CellFile& file, const SheetPlan& plan);
Result<std::vector<std::uint8_t>> drawSheetPng(const CellFile& file, const SheetPlan& plan);

}  // namespace cellpack
