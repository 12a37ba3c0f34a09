// SPDX-License-Identifier: MIT
// What a device needs, beside the cells, to draw a line of text with them:
// where the pen stands in every cell, how far it moves after each
// character, and how far one line lies below the last. A font gives these
// when it is rendered; for a drawn sheet they come from a metrics file.
// Every cell has the same size, so one origin serves them all.
#pragma once

#include <cstdint>
#include <vector>

namespace cellpack {

// The largest advance: the metrics file and C's table of advances hold
// one byte a character.
inline constexpr std::int32_t kMaxAdvance = 255;

struct TextMetrics {
    // The pen's place in every cell: its column, and the number of rows of
    // the cell above the baseline.
    std::int32_t originX = 0;
    std::int32_t baseline = 0;
    // From one line's baseline to the next.
    std::int32_t lineHeight = 0;
    // The interior of every cell.
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    // The character of each cell and how far the pen moves after drawing
    // it, both in cell order, one of each per code.
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> advances;
};

}  // namespace cellpack
