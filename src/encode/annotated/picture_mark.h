// SPDX-License-Identifier: MIT
// The mark that tells a picture of --annotate from any other PNG: a tEXt
// chunk "Software" = "cellpack --annotate" before the image data. The
// picture may replace a file at its path only when that file is such a
// picture (or no image at all), so a drawing that happens to stand there
// is never lost to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cellpack {

// "Software" is the keyword PNG registers for the program that made the
// image, so viewers and tools show the mark for what it is.
inline constexpr std::string_view kPictureMarkKeyword = "Software";
inline constexpr std::string_view kPictureMarkText = "cellpack --annotate";

// How many of a file's first bytes hold the mark of a picture: the
// signature, IHDR, a palette of 256 entries, their alphas and the mark come
// to 1,121 bytes.
inline constexpr std::size_t kPictureMarkWindow = 4096;

// True when `start`, a file's first bytes, is a PNG file whose chunks
// before the first IDAT, all within `start`, include the mark. Reads the
// chunks' lengths and types only, never the image data.
bool carriesPictureMark(std::span<const std::uint8_t> start);

}  // namespace cellpack
