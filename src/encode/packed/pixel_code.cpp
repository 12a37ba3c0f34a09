// SPDX-License-Identifier: MIT
#include "encode/packed/pixel_code.h"

namespace cellpack {

// Matches a colour against the key from code3 down, so key entries sharing a colour yield the
// highest code.
PixelCode codePixel(const KeyColours& key, Colour colour) {
    if (colour == key.code3) return {3, '3'};
    if (colour == key.code2) return {2, '2'};
    if (colour == key.code1) return {1, '1'};
    if (colour == key.code0) return {0, '0'};
    // Only the preview tells this from a code0 match.
    return {0, 'X'};
}

}  // namespace cellpack
