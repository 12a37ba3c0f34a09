// SPDX-License-Identifier: MIT
// The off-key pixels of a whole sheet, as the encoding pass meets them:
// where they are and which colours, for the warning that names them and
// the annotated picture that rings them.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"
#include "sheet/sheet_checks.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

class OffKeyTally {
public:
    // One pixel, in sheet coordinates.
    void add(std::int32_t x, std::int32_t y, Colour colour);

    // How many different colours were seen: exact up to kColoursCounted,
    // that many when there were more.
    std::int32_t distinct() const { return used_; }

    // The `count` most common colours, most common first (the first seen
    // first among equals).
    std::vector<ColourCount> mostCommon(std::int32_t count) const;

    // Every pixel added, up to kPlacesKept.
    std::vector<Place>& places() { return places_; }

    static constexpr std::int32_t kColoursCounted = kOffKeyColoursCounted;

private:
    struct Slot {
        Colour colour = kOutsideImage;  // never a pixel's colour: the slot is free
        std::int32_t count = 0;
        std::int32_t order = 0;  // when the colour was first seen
    };
    std::vector<Slot> slots_;  // open addressing, twice kColoursCounted
    std::int32_t used_ = 0;
    std::vector<Place> places_;
};

}  // namespace cellpack
