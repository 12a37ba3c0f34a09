// SPDX-License-Identifier: MIT
// The legend under the annotated picture, in the words of the run's own
// lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/stream_path.h"
#include "image/decoder_warnings.h"
#include "sheet/layout.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// The grid's counts, then every warning of the run ("warning: ..."), for a
// sheet that the file cannot hold why ("cannot pack: ..."), and the cells
// whose number the picture leaves out (`unnumbered`, in order): a line
// each, without the tool's name.
std::vector<std::string> pictureLegend(const StreamPath& sheet, const SheetGrid& grid,
                                       const std::vector<DecoderWarning>& decoderNotes,
                                       const std::vector<SheetWarning>& warnings,
                                       std::string_view refusal,
                                       std::span<const std::int32_t> unnumbered = {});

// The legend's line naming the cells of `unnumbered` (in order) as runs,
// the first 12 runs of them and how many cells more; empty for none.
std::string unnumberedCellsLine(std::span<const std::int32_t> unnumbered);

}  // namespace cellpack
