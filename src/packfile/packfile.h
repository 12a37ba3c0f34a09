// The packed cell file: a 4-byte header (format 2, cell count, widest and
// tallest cell interior) and one record per cell in visiting order: the box
// bytes minx, miny, width, height, then height packed rows of rowBytes bytes.
// An empty cell's record is 00 00 00 00 and nothing more.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "encode/encode.h"
#include "layout/layout.h"

namespace cellpack {

inline constexpr std::uint8_t kFormatByte = 2;
inline constexpr std::int32_t kFieldLimit = 255;  // every field is one unsigned byte

// Names each grid value that a one-byte field cannot hold, or is empty when
// the sheet fits the format. Boxes never exceed their cell's interior, so
// the three values checked here bound every box byte too.
std::string checkFormatLimits(const SheetGrid& grid);

// The exact file size, found by trimming every cell; prints and writes nothing.
std::int32_t computeFileSize(const Bitmap& bitmap, const SheetGrid& grid, const KeyColours& key);

void writeFileHeader(std::span<std::uint8_t> buffer, std::int32_t& writePosition,
                     const SheetGrid& grid);

void writeCellBox(std::span<std::uint8_t> buffer, std::int32_t& writePosition, const CellBox& box);

// Replaces the file at `path` with the finished buffer. Returns an empty
// string on success, else the operating system's reason.
std::string writeCellFile(const char* path, std::span<const std::uint8_t> buffer);

}  // namespace cellpack
