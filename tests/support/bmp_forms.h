// SPDX-License-Identifier: MIT
// The forms of BMP file that the reader reads, as writer options, so tests
// and the fuzzer's seed corpus cover the same list.
#pragma once

#include <string>
#include <vector>

#include "bmp_writer.h"

namespace cellpack::testing {

struct BmpForm {
    std::string name;
    BmpOptions options;
};

// Colours whose channels are all 0x00 or 0xFF, which every form stores
// exactly.
inline constexpr std::uint32_t kPureColours[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                                                  0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF};

// A width x height table of the first `colours` (1 to 8) pure colours in a
// pattern that changes along rows and down columns, for showing that a form
// keeps every pixel in its place.
PixelTable purePatternTable(std::int32_t width, std::int32_t height, std::uint32_t colours);

// Every readable form of a table of at most 2^minPaletteBits colours: the
// palette forms from that depth up, and every 16-, 24- and 32-bit form.
// Colours whose channels are all 0x00 or 0xFF survive every form exactly;
// other colours are rounded by the 16-bit forms.
std::vector<BmpForm> readableBmpForms(int minPaletteBits);

}  // namespace cellpack::testing
