// SPDX-License-Identifier: MIT
// cellpack's outputs: which files a run writes for its options, and their
// bytes once the sheet is packed (or, for the picture, read).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/pack_options.h"
#include "encode/c_source/cell_names.h"
#include "encode/outputs.h"
#include "encode/packed/pack_sheet.h"
#include "image/bitmap.h"
#include "image/text_metrics.h"

namespace cellpack {

// The C array's name: --name, or the one OUT's (or SHEET's) name gives.
std::string cIdentifierOf(const PackOptions& options);

// OUT first when it is given, then the files that options add: --header,
// then --annotate's picture, then (with `writesMetrics`, for a source that
// has metrics of its own) the --metrics file.
std::vector<OutputFile> plannedOutputs(const PackOptions& options, bool writesMetrics = false);

// The picture, when the run draws one.
OutputFile* annotationOf(std::span<OutputFile> outputs);

// Fills OUT and --header from the packed sheet, and the --metrics file
// when it is one of `outputs` (a font's run); `cellNames` are the names of
// --names, one a cell, or none; `metrics` what a device needs to draw text
// with the cells (a font's, or a drawn sheet's metrics file), or nothing;
// `fromFont` whether the sheet was rendered from a font.
void writeOutputs(const PackOptions& options, const PackedSheet& sheet,
                  std::span<const CellName> cellNames, const std::optional<TextMetrics>& metrics,
                  bool fromFont, std::span<OutputFile> outputs);

// Fills the picture of the sheet as read: its grid, boxes and the pixels
// the warnings name, with `legend` below it.
Status writeAnnotation(const PackOptions& options, const Bitmap& bitmap, const PackedSheet& sheet,
                       std::vector<std::string> legend, OutputFile& picture);

}  // namespace cellpack
