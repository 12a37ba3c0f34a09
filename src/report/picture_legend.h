// SPDX-License-Identifier: MIT
// The legend under the annotated picture, in the words of the run's own
// lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/stream_path.h"
#include "image/decoder_warnings.h"
#include "sheet/layout.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// The grid's counts, then every warning of the run ("warning: ...") and,
// for a sheet that the file cannot hold, why ("cannot pack: ..."): a line
// each, without the tool's name.
std::vector<std::string> pictureLegend(const StreamPath& sheet, const SheetGrid& grid,
                                       const std::vector<DecoderWarning>& decoderNotes,
                                       const std::vector<SheetWarning>& warnings,
                                       std::string_view refusal);

}  // namespace cellpack
