// SPDX-License-Identifier: MIT
// The packed cell file: a 4-byte header (format 2, cell count, widest and
// tallest cell interior) and one record per cell in visiting order: the box
// bytes minx, miny, width, height, then height packed rows of rowBytes bytes.
// An empty cell's record is 00 00 00 00 and nothing more. The format's
// numbers come from the reader, include/cellpack/cellfile.h, so the writer
// and the reader cannot disagree.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "cellpack/cellfile.h"
#include "encode/outputs.h"
#include "encode/packed/packed_writer.h"
#include "sheet/layout.h"
#include "sheet/sheet_model.h"
#include "sheet/trim.h"

namespace cellpack {

inline constexpr std::uint8_t kFormatByte = CELLFILE_FORMAT;
inline constexpr std::int32_t kHeaderSize = CELLFILE_HEADER_SIZE;
inline constexpr std::int32_t kBoxSize = CELLFILE_BOX_SIZE;
inline constexpr std::int32_t kFieldLimit = 255;  // every field is one unsigned byte

// Fails, naming each grid value that a one-byte field cannot hold, when the
// sheet does not fit the format. Boxes never exceed their cell's interior,
// so the three values checked here bound every box byte too.
Status checkFormatLimits(const SheetGrid& grid);

// The exact file size, from the model's boxes.
std::int32_t computeFileSize(const SheetModel& model);

// The header: the format byte, the grid's cell count and its widest and
// tallest cell interior.
void writeFileHeader(PackedWriter& out, const SheetGrid& grid);

// A cell's box bytes; an empty box as 00 00 00 00.
void writeCellBox(PackedWriter& out, const CellBox& box);

// The whole file of a sheet of `cells` empty cells whose interiors are
// `maxWidth` x `maxHeight`: the header and one empty record per cell.
std::vector<std::uint8_t> emptyCellFile(std::int32_t cells, std::int32_t maxWidth,
                                        std::int32_t maxHeight);

// The finished buffer as the content of OUT; the buffer must outlive the
// delivery of `out`.
void writeCellFile(std::span<const std::uint8_t> buffer, OutputFile& out);

}  // namespace cellpack
