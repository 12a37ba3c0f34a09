// SPDX-License-Identifier: MIT
#include "encode/annotated/warning_rings.h"

#include "base/variants.h"

namespace cellpack {
namespace {

// Adds the places one warning rings to `ringed`.
struct Rings {
    std::vector<Place>& ringed;

    void add(const std::vector<Place>& places) const {
        ringed.insert(ringed.end(), places.begin(), places.end());
    }

    // Both pixels of each pair: the first, and its neighbour along the line.
    void operator()(const NeighbouringMarks& marks) const {
        for (const Place& first : marks.firsts) {
            ringed.push_back(first);
            ringed.push_back(marks.line == SheetLine::Row0 ? Place{first.x + 1, first.y}
                                                           : Place{first.x, first.y + 1});
        }
    }
    void operator()(const OffKeyInCells& offKey) const { add(offKey.places); }
    void operator()(const SnappedToKey& snapped) const { add(snapped.places); }
    void operator()(const NearMissMarks& shades) const { add(shades.places); }
    void operator()(const InkOutsideCells& ink) const { add(ink.places); }
    void operator()(const DegenerateGrid& grid) const { add(grid.places); }
    // The five pixels where the key seems to be.
    void operator()(const MisplacedKey& key) const {
        for (std::int32_t k = 0; k < 5; ++k) ringed.push_back({key.keyColumn, key.keyTop + k});
    }
    // The place where the mark seems missing.
    void operator()(const MissingMark& mark) const {
        ringed.push_back(mark.line == SheetLine::Row0 ? Place{mark.at, 0} : Place{0, mark.at});
    }

    // About the key, or about a whole line: no pixel to point at.
    void operator()(const ShortKey&) const {}
    void operator()(const EqualKeyColours&) const {}
    void operator()(const NoKey&) const {}
    void operator()(const NoCellColumns&) const {}
    void operator()(const NoCellRows&) const {}
    void operator()(const MarksEverywhere&) const {}

    // The causes: a lossy sheet's off-key pixels in its cells; a scaled
    // sheet and a key out of order are about the whole sheet.
    void operator()(const LossySheet& lossy) const { add(lossy.places); }
    void operator()(const ScaledSheet&) const {}
    void operator()(const KeyOutOfOrder&) const {}
};

}  // namespace

std::vector<Place> ringedPlaces(std::span<const SheetWarning> warnings) {
    std::vector<Place> ringed;
    for (const SheetWarning& warning : warnings) visitKind(Rings{ringed}, warning);
    return ringed;
}

}  // namespace cellpack
