// SPDX-License-Identifier: MIT
// What every decoder gives back for a file it can read: the pixels, and a
// warning for each thing it passed over on the way (a damaged chunk that
// plays no part in the pixels, BMP alpha it ignored). A file it cannot read
// is a failure of the Result instead, in the user's words.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/warning.h"
#include "image/bitmap.h"

namespace cellpack {

struct DecodedSheet {
    Bitmap bitmap;
    std::vector<Warning> warnings;
};

// The decoder's own words about the file ("libpng: tEXt: CRC error").
inline Warning decoderNote(std::string text) {
    Warning warning;
    warning.kind = WarningKind::DecoderNote;
    warning.text = std::move(text);
    return warning;
}

// A 16- or 32-bit BMP whose alpha holds both transparent and opaque pixels:
// its alpha was ignored, as for every BMP, so its transparent pixels count
// as the colour stored under them.
inline Warning ignoredAlphaWarning() {
    Warning warning;
    warning.kind = WarningKind::IgnoredAlpha;
    return warning;
}

}  // namespace cellpack
