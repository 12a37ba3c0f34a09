// SPDX-License-Identifier: MIT
// Refusing to replace an image with what a run writes: with SHEET and OUT
// swapped, or a glob that matched one file too many, cellpack would turn
// the artwork into packed bytes and cellunpack a packed file into a sheet.
#pragma once

#include <span>
#include <string>

#include "base/result.h"
#include "decode/sheet_formats.h"
#include "encode/outputs.h"

namespace cellpack {

// Fails for the first of `outputs` whose file exists and is an image of a
// format cellpack recognises, but for the picture of --annotate, which
// replaces a picture cellpack drew before (one with its mark, see
// encode/annotated/picture_mark.h) and fails only for any other image.
Status refuseToReplaceImages(std::span<const OutputFile> outputs);

// Fails when cellunpack's SHEET exists, holds something, and is not a BMP
// or PNG image.
Status refuseToReplaceNonSheet(const OutputFile& sheet);

// The row of the image format that `bytes` (a file's first bytes) show,
// or nullptr when they show none.
const SheetFormat* imageFormatOf(std::span<const std::uint8_t> bytes);

}  // namespace cellpack
