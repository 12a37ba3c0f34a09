// SPDX-License-Identifier: MIT
// Names for the cells of --format=c, from a --names file: one C name a
// line, one line a cell, in cell order, with blank lines and # comments
// between them. The header gives each name a macro with its cell number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace cellpack {

struct CellName {
    std::string name;
    std::int32_t line = 0;  // where the file gives it, from 1
};

// The names of `text`, the file `label` (as the messages name it), in
// order. Fails naming the line of the first name that is not a C name,
// starts with _ or holds __ (the macro would be reserved), repeats an
// earlier one in any letter case, or would give a macro the header
// already defines (SIZE, CELL_COUNT, MAX_WIDTH, MAX_HEIGHT, FIRST_CODE).
// A UTF-8 byte-order mark at the start is skipped. Reading stops after the
// 256th name, one more than a sheet can have cells, which
// checkCellNameCount then refuses.
Result<std::vector<CellName>> parseCellNames(std::string_view text, const std::string& label);

// Fails naming the line of the first name whose macro, IDENT_NAME for the
// array `ident`, would take a name that the generated files use
// themselves: CELLPACK_DATA_INCLUDE, CELLPACK_DATA_STORAGE,
// CELLPACK_DATA_ATTRIBUTES or the header's guard, CELLPACK_IDENT_H.
Status checkCellNamesBeside(const std::vector<CellName>& names, const std::string& label,
                            const std::string& ident);

// Fails naming the line of the first name whose macro would be one of the
// header's macros for drawing text (ORIGIN_X, BASELINE, LINE_HEIGHT,
// CELL_WIDTH, CELL_HEIGHT, CODE_COUNT, LAST_CODE), for a run that gives
// them.
Status checkCellNamesBesideMetrics(const std::vector<CellName>& names, const std::string& label);

// Fails when there is not exactly one name for each of `cellCount` cells,
// naming the line of the first name too many or of the last one given.
Status checkCellNameCount(const std::vector<CellName>& names, const std::string& label,
                          std::int32_t cellCount);

}  // namespace cellpack
