// SPDX-License-Identifier: MIT
#include "encode/annotated/colours.h"

#include <algorithm>
#include <limits>

namespace cellpack::annotated {
namespace {

std::int32_t channel(Colour colour, int shift) {
    return static_cast<std::int32_t>((colour >> shift) & 0xFF);
}

std::int32_t distanceSquared(Colour a, Colour b) {
    std::int32_t sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::int32_t d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// Red, green, blue, magenta, orange and cyan: six, one more than the key's
// colours, so at least one differs from all of them.
constexpr Colour kCandidates[] = {0x000000FF, 0x0000FF00, 0x00FF0000,
                                  0x00FF00FF, 0x000080FF, 0x00FFFF00};

}  // namespace

Colour shownOver(Colour pixel, Colour ground) {
    const std::uint32_t alpha = alphaOf(pixel);
    if (alpha == 255) return pixel;
    if (pixel == kTransparent) return ground;
    Colour shown = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t mixed =
            ((pixel >> shift & 0xFF) * alpha + (ground >> shift & 0xFF) * (255 - alpha) + 127) /
            255;
        shown |= mixed << shift;
    }
    return shown;
}

Colour warningColour(const KeyColours& key, const std::vector<Colour>& ringed) {
    const Colour keys[] = {key.separator, key.code3, key.code2, key.code1, key.code0};
    // The mid-grey of the two checkerboard squares.
    const Colour checker = 0x00E6E6E6;
    const auto distance = [&](Colour candidate, Colour colour) {
        return distanceSquared(candidate, shownOver(colour, checker));
    };
    Colour best = kCandidates[0];
    std::int32_t bestDistance = -1;
    for (const Colour candidate : kCandidates) {
        std::int32_t nearest = std::numeric_limits<std::int32_t>::max();
        bool keyInk = false;
        for (const Colour colour : keys) {
            // A key read from outside a short sheet is no colour at all.
            if (colour == kOutsideImage) continue;
            keyInk |= colour != kTransparent && (colour & 0x00FFFFFF) == candidate;
            nearest = std::min(nearest, distance(candidate, colour));
        }
        if (keyInk) continue;
        for (const Colour colour : ringed) nearest = std::min(nearest, distance(candidate, colour));
        if (nearest > bestDistance) {
            best = candidate;
            bestDistance = nearest;
        }
    }
    return best;
}

}  // namespace cellpack::annotated
