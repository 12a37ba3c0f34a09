// SPDX-License-Identifier: MIT
#include "image/image_limits.h"

#include "image/message_text.h"

namespace cellpack {

Status checkImageLimits(std::int64_t width, std::int64_t height) {
    const std::string size = groupDigits(static_cast<std::uint64_t>(width)) + " x " +
                             groupDigits(static_cast<std::uint64_t>(height)) + " pixels";
    if (width > kMaxSide || height > kMaxSide)
        return fail("image of " + size + " is larger than " +
                    groupDigits(static_cast<std::uint64_t>(kMaxSide)) + " pixels on a side");
    // With positive sides, the check above bounds the product at 65535 x 65535, far inside 64
    // bits. The limit itself is allowed: 16384 x 16384 is exactly 2^28 and passes, while 16385 x
    // 16384 fails.
    if (width * height > kMaxPixels)
        return fail("image of " + size + " has more than 2^28 (" +
                    groupDigits(static_cast<std::uint64_t>(kMaxPixels)) + ") pixels");
    return {};
}

}  // namespace cellpack
