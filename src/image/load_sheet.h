// Loading a sheet in whichever format its first bytes show: BMP ("BM") or
// PNG (its 8-byte signature). The name of the file plays no part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "image/bitmap.h"

namespace cellpack {

enum class SheetFormat { empty, bmp, png, other };

// The format that a file starting with `start` (its first bytes, up to 16
// of them) is in.
SheetFormat sniffSheetFormat(const std::uint8_t* start, std::size_t size);

// Reads and decodes the sheet at `path` (a file, a pipe or a device).
// Failures to open or read it are reported like malformed content.
BitmapResult loadSheet(const char* path);

// The same for a whole file held in memory.
BitmapResult decodeSheet(const std::uint8_t* data, std::size_t size);

// The formats this build reads, for --version: "BMP, PNG" or "BMP".
std::string_view imageFormatsBuiltIn();

// True when this build reads and writes PNG.
bool pngBuiltIn();

}  // namespace cellpack
