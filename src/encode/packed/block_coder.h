// SPDX-License-Identifier: MIT
// What both block coders share. A block coder is codePixel for a block of
// 16 pixels, without branches: it gives the 16 preview characters, the 4
// packed bytes and a mask of the pixels of no key colour at all (neither a
// code colour nor the separator), so the caller learns of such a pixel
// without looking at the pixels again. The tests are made in the order
// code3, code2, code1, which is also the order of decreasing code, so the
// first match is the largest code among the matches; a match with code0
// alone, or with nothing, gives code 0, told apart only by the preview.
//
// One file per variant: block_coder_sse2.h, block_coder_portable.h.
#pragma once

#include <cstdint>

namespace cellpack {

// Pixels coded per block: four packed bytes.
inline constexpr std::int32_t kBlock = 16;

}  // namespace cellpack
