// SPDX-License-Identifier: MIT
// What every decoder target checks of what a decoder gives for any bytes:
// a sheet whose size and pixels keep the rules of image/bitmap.h, or a
// failure with a message, never a crash.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <variant>

#include "base/variants.h"
#include "image/decoded_sheet.h"
#include "image/image_limits.h"

namespace cellpack::fuzz {

inline void require(bool condition) {
    if (!condition) std::abort();
}

// `transparency`: whether the format can give transparent pixels at all
// (a BMP's alpha is never read, so all its pixels are opaque).
inline void checkDecodedSheet(const Result<DecodedSheet>& decoded, bool transparency) {
    if (!decoded) {
        require(!decoded.error().empty());
        return;
    }
    const Bitmap& bitmap = decoded->bitmap;
    require(withinImageLimits(bitmap.width, bitmap.height));
    require(bitmap.pixels.size() ==
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
    for (const Colour colour : bitmap.pixels) {
        const Colour transparencyByte = colour >> 24;
        if (!transparency) {
            require(transparencyByte == 0);
        } else {
            // Alpha 0 is exactly kTransparent; no pixel is kOutsideImage.
            require(transparencyByte != 0xFF || colour == kTransparent);
        }
    }
    for (const DecoderWarning& warning : decoded->warnings)
        std::visit(Overloaded{[](const DecoderNote& note) { require(!note.text.empty()); },
                              [](const IgnoredAlpha&) {},
                              [](const MissingGlyphs& missing) { require(!missing.codes.empty()); },
                              [](const NoUnicodeMap&) {}},
                   warning);
}

}  // namespace cellpack::fuzz
