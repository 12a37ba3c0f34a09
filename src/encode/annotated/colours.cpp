// SPDX-License-Identifier: MIT
#include "encode/annotated/colours.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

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

// Each outline's candidates, its own colour first, then strong colours of
// other hues: eight, more than the key's five colours.
constexpr Colour kBoxCandidates[] = {0x0000B0FF, 0x000000E0, 0x0000C000, 0x00FF0080,
                                     0x0000FFC0, 0x00A0A000, 0x000060FF, 0x00C040FF};  // amber
constexpr Colour kCellCandidates[] = {0x00FF501E, 0x0000C000, 0x000000E0, 0x0000FFC0,
                                      0x00A0A000, 0x00FF0080, 0x000060FF, 0x00C040FF};  // blue

// The mid-grey of the two checkerboard squares.
constexpr Colour kChecker = 0x00E6E6E6;

// True when `candidate` is the ink of one of the key's colours.
bool keyInk(const KeyColours& key, Colour candidate) {
    for (const Colour colour : {key.separator, key.code3, key.code2, key.code1, key.code0})
        if (colour != kOutsideImage && colour != kTransparent && (colour & 0x00FFFFFF) == candidate)
            return true;
    return false;
}

// The key's colours that a sheet holds (a key read from outside a short
// sheet is no colour at all), and `more`.
std::vector<Colour> avoided(const KeyColours& key, std::initializer_list<Colour> more) {
    std::vector<Colour> colours;
    for (const Colour colour : {key.separator, key.code3, key.code2, key.code1, key.code0})
        if (colour != kOutsideImage) colours.push_back(colour);
    colours.insert(colours.end(), more.begin(), more.end());
    return colours;
}

std::int32_t nearestSquared(Colour candidate, const std::vector<Colour>& colours) {
    std::int32_t nearest = std::numeric_limits<std::int32_t>::max();
    for (const Colour colour : colours)
        nearest = std::min(nearest, distanceSquared(candidate, shownOver(colour, kChecker)));
    return nearest;
}

// The first candidate at least kDistinctDistance from every colour of
// `colours`, else the farthest from the nearest of them; never a key ink.
template <std::size_t N>
Colour firstDistinct(const Colour (&candidates)[N], const KeyColours& key,
                     const std::vector<Colour>& colours) {
    Colour best = candidates[0];
    std::int32_t bestDistance = -1;
    for (const Colour candidate : candidates) {
        if (keyInk(key, candidate)) continue;
        const std::int32_t nearest = nearestSquared(candidate, colours);
        if (nearest >= kDistinctDistance * kDistinctDistance) return candidate;
        if (nearest > bestDistance) {
            best = candidate;
            bestDistance = nearest;
        }
    }
    return best;
}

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
    const std::vector<Colour> keys = avoided(key, {});
    std::vector<Colour> steering = ringed;
    steering.push_back(kGuideColour);
    Colour best = kCandidates[0];
    std::int32_t bestDistance = -1;
    for (const Colour candidate : kCandidates) {
        if (keyInk(key, candidate)) continue;
        const std::int32_t nearest =
            std::min(nearestSquared(candidate, keys), nearestSquared(candidate, steering));
        if (nearest > bestDistance) {
            best = candidate;
            bestDistance = nearest;
        }
    }
    return best;
}

OverlayColours overlayColours(const KeyColours& key, const std::vector<Colour>& ringed,
                              const std::vector<Colour>& lines) {
    OverlayColours colours{};
    colours.warning = warningColour(key, ringed);
    std::vector<Colour> near = avoided(key, {kGuideColour, colours.warning});
    near.insert(near.end(), ringed.begin(), ringed.end());
    near.insert(near.end(), lines.begin(), lines.end());
    colours.boxOutline = firstDistinct(kBoxCandidates, key, near);
    near.push_back(colours.boxOutline);
    colours.cellOutline = firstDistinct(kCellCandidates, key, near);
    return colours;
}

std::vector<Colour> gridLineColours(const Bitmap& sheet, const SheetGrid& grid) {
    constexpr std::size_t kMostCells = 64;
    std::vector<std::pair<Colour, std::int32_t>> counts;
    const auto count = [&](std::int32_t x, std::int32_t y) {
        const Colour colour = pixelAt(sheet, x, y);
        if (colour == kOutsideImage) return;
        for (auto& [seen, times] : counts)
            if (seen == colour) {
                ++times;
                return;
            }
        counts.emplace_back(colour, 1);
    };
    // Midway between neighbouring marks of one line, on every other line.
    const auto sample = [&](const std::vector<std::int32_t>& along,
                            const std::vector<std::int32_t>& across, bool rows) {
        for (std::size_t a = 0; a < across.size() && a <= kMostCells; ++a)
            for (std::size_t b = 0; b + 1 < along.size() && b < kMostCells; ++b) {
                const std::int32_t middle = (along[b] + along[b + 1]) / 2;
                if (rows)
                    count(middle, across[a]);
                else
                    count(across[a], middle);
            }
    };
    sample(grid.columnSeparators, grid.rowSeparators, true);
    sample(grid.rowSeparators, grid.columnSeparators, false);
    // The two most frequent, the first met on a tie.
    std::vector<Colour> colours;
    for (int pick = 0; pick < 2; ++pick) {
        auto most = counts.end();
        for (auto at = counts.begin(); at != counts.end(); ++at)
            if (at->second > 0 && (most == counts.end() || at->second > most->second)) most = at;
        if (most == counts.end()) break;
        colours.push_back(most->first);
        most->second = 0;
    }
    return colours;
}

std::int32_t shownDistance(Colour a, Colour b) {
    const std::int32_t squared = distanceSquared(shownOver(a, kChecker), shownOver(b, kChecker));
    std::int32_t root = 0;
    while ((root + 1) * (root + 1) <= squared) ++root;
    return root;
}

}  // namespace cellpack::annotated
