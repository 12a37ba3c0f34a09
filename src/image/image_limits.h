// SPDX-License-Identifier: MIT
// The largest image any decoder accepts, the same for every format. A sheet
// above these limits is refused from its header, before any pixel memory is
// allocated: 2^28 pixels are a 1 GiB pixel grid.
#pragma once

#include <cstdint>

#include "base/result.h"

namespace cellpack {

inline constexpr std::int64_t kMaxSide = 65535;
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// True for a positive width and height within both limits.
inline bool withinImageLimits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

// Whether a width x height image (both positive) is within the limits; the
// failure says which limit it breaks.
Status checkImageLimits(std::int64_t width, std::int64_t height);

}  // namespace cellpack
