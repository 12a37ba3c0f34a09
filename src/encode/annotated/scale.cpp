// SPDX-License-Identifier: MIT
// The default scale, the same with and without PNG support.
#include <algorithm>

#include "encode/annotated/annotate.h"

namespace cellpack {

std::int32_t defaultAnnotationScale(std::int32_t width, std::int32_t height) {
    const std::int32_t side = std::max({width, height, 1});
    return std::clamp(kAnnotationSide / side, 1, kMaxAnnotationScale);
}

}  // namespace cellpack
