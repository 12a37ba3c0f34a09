// SPDX-License-Identifier: MIT
#include "sheet/snap_to_key.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "sheet/layout.h"
#include "sheet/sheet_checks.h"

namespace cellpack {
namespace {

constexpr std::int32_t kKeyLength = 5;

// The key colours a pixel may become, and what was made of them. Off-key
// pixels come in runs of one colour, so the last answer is kept.
class Snapper {
public:
    Snapper(const Bitmap& bitmap, SnappedToKey& snapped)
        : key_(readKeyColours(bitmap)),
          colours_{key_.separator, key_.code3, key_.code2, key_.code1, key_.code0},
          // A short key reads its lower entries from outside the image, a
          // colour that no pixel may take.
          entries_(std::min(bitmap.height, kKeyLength)),
          snapped_(snapped) {}

    const KeyColours& key() const { return key_; }

    bool isKeyColour(Colour colour) const {
        return std::find(colours_, colours_ + entries_, colour) != colours_ + entries_;
    }

    KeyEntry nearest(Colour colour) {
        if (colour != lastColour_) {
            lastColour_ = colour;
            lastEntry_ = nearestKeyEntry(colour, key_, entries_);
        }
        return lastEntry_;
    }

    // Makes the pixel at (x, y), of no key colour, key entry `entry`.
    void snap(Colour& pixel, KeyEntry entry, std::int32_t x, std::int32_t y) {
        pixel = colours_[static_cast<std::size_t>(entry)];
        ++snapped_.count;
        ++snapped_.toEntry[static_cast<std::size_t>(entry)];
        if (static_cast<std::int32_t>(snapped_.places.size()) < kPlacesKept)
            snapped_.places.push_back({x, y});
    }

private:
    KeyColours key_;
    Colour colours_[kKeyLength];
    std::int32_t entries_;
    SnappedToKey& snapped_;
    Colour lastColour_ = kOutsideImage;
    KeyEntry lastEntry_ = KeyEntry::Separator;
};

Colour& pixelOf(Bitmap& bitmap, std::int32_t x, std::int32_t y) {
    return bitmap.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                         static_cast<std::size_t>(x)];
}

// A pixel of row 0 or column 0 nearest the separator is a mark; any other
// is the line's background between the marks, never packed, and stays.
void snapMark(Bitmap& bitmap, Snapper& snapper, std::int32_t x, std::int32_t y) {
    Colour& pixel = pixelOf(bitmap, x, y);
    if (snapper.isKeyColour(pixel)) return;
    if (snapper.nearest(pixel) == KeyEntry::Separator)
        snapper.snap(pixel, KeyEntry::Separator, x, y);
}

}  // namespace

SnappedToKey snapToNearestKey(Bitmap& bitmap) {
    SnappedToKey snapped;
    Snapper snapper(bitmap, snapped);
    // The marks first, since they make the grid; the corner (0, 0) belongs
    // to row 0, and the key's top pixel, the last of row 0, is the
    // separator itself.
    for (std::int32_t x = 0; x < bitmap.width; ++x) snapMark(bitmap, snapper, x, 0);
    for (std::int32_t y = 1; y < bitmap.height; ++y) snapMark(bitmap, snapper, 0, y);
    // Then every pixel inside a cell of the grid those marks make. The
    // grid lines and what lies beyond the grid belong to no cell: guides
    // drawn there in a colour outside the key stay as they are.
    const std::vector<std::int32_t> columns =
        scanSeparators(bitmap, SheetLine::Row0, snapper.key().separator);
    const std::vector<std::int32_t> rows =
        scanSeparators(bitmap, SheetLine::Column0, snapper.key().separator);
    Colour lastKeyColour = snapper.key().separator;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        for (std::int32_t y = rows[i - 1] + 1; y < rows[i]; ++y) {
            Colour* row = bitmap.pixels.data() +
                          static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width);
            for (std::size_t j = 1; j < columns.size(); ++j) {
                for (std::int32_t x = columns[j - 1] + 1; x < columns[j]; ++x) {
                    // Most pixels repeat the key colour before them.
                    if (row[x] == lastKeyColour) continue;
                    if (snapper.isKeyColour(row[x])) {
                        lastKeyColour = row[x];
                        continue;
                    }
                    snapper.snap(row[x], snapper.nearest(row[x]), x, y);
                }
            }
        }
    }
    return snapped;
}

}  // namespace cellpack
