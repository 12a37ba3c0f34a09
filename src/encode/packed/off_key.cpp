// SPDX-License-Identifier: MIT
#include "encode/packed/off_key.h"

#include <algorithm>

namespace cellpack {

void OffKeyTally::add(std::int32_t x, std::int32_t y, Colour colour) {
    if (static_cast<std::int32_t>(places_.size()) < kPlacesKept) places_.push_back({x, y});
    if (slots_.empty()) slots_.resize(2 * kColoursCounted);
    const std::size_t mask = slots_.size() - 1;
    // Fibonacci hashing spreads the colours of one shade ramp over the table.
    std::size_t at = static_cast<std::size_t>((colour * 2654435761u) >> 19) & mask;
    for (;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.colour == colour) {
            ++slot.count;
            return;
        }
        if (slot.colour != kOutsideImage) continue;
        // A table this full counts no new colours: the sheet has many.
        if (used_ == kColoursCounted) return;
        slot = {colour, 1, used_++};
        return;
    }
}

std::vector<ColourCount> OffKeyTally::mostCommon(std::int32_t count) const {
    std::vector<Slot> seen;
    for (const Slot& slot : slots_)
        if (slot.colour != kOutsideImage) seen.push_back(slot);
    std::sort(seen.begin(), seen.end(), [](const Slot& a, const Slot& b) {
        return a.count != b.count ? a.count > b.count : a.order < b.order;
    });
    std::vector<ColourCount> common;
    for (std::size_t k = 0; k < seen.size() && static_cast<std::int32_t>(k) < count; ++k)
        common.push_back({seen[k].colour, seen[k].count});
    return common;
}

}  // namespace cellpack
