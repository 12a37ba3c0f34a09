// SPDX-License-Identifier: MIT
// The pixel code of one colour, by the sheet's key.
#pragma once

#include <cstdint>

#include "image/bitmap.h"
#include "sheet/layout.h"

namespace cellpack {

struct PixelCode {
    std::uint8_t code;  // 0 to 3
    char preview;       // '3', '2', '1', '0', or 'X' for a colour outside the key
};

// The code of a colour: compared with code3, code2, code1, code0 in that
// order, the first match deciding; any other colour is code 0 shown as 'X'.
PixelCode codePixel(const KeyColours& key, Colour colour);

}  // namespace cellpack
