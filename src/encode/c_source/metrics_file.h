// SPDX-License-Identifier: MIT
// The metrics file of --metrics: the TextMetrics of a font as text a person
// can read and edit, and read back for a drawn sheet. Five lines give the
// values every cell shares, one line a cell gives its code and advance:
//
//   cell-width 8
//   cell-height 11
//   origin-x 1
//   baseline 9
//   line-height 12
//   U+0020 4
//   U+0041 A 7
//
// A code is U+ and hex; the character after it (UTF-8, left out where it
// would not show) is there for the reader and, when given, must be the
// code's own. Blank lines and lines starting with # are skipped.
// docs/format.md describes the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "image/text_metrics.h"

namespace cellpack {

// The text of the metrics file for `metrics`: the same metrics always give
// the same bytes.
std::string metricsText(const TextMetrics& metrics);

// A metrics file as read, with the line of each fact, for the checks
// against the sheet to name.
struct MetricsFile {
    TextMetrics metrics;
    std::int32_t cellWidthLine = 0;
    std::int32_t cellHeightLine = 0;
    std::vector<std::int32_t> codeLines;  // one a code, in cell order
};

// The metrics of `text`, the file `label` (as the messages name it). Fails
// naming the line ("f.txt:5: ...") of the first that does not parse, gives
// a value out of its range or a second time, or repeats a code; or, with
// no line, the first of the five values that no line gives, or that no
// line gives a code. A UTF-8
// byte-order mark at the start is skipped.
Result<MetricsFile> parseMetricsText(std::string_view text, const std::string& label);

// Fails when the file does not describe a sheet of `cellCount` cells whose
// largest interior is `maxWidth` x `maxHeight`: more codes than cells
// (naming the line of the first code without a cell), or a cell size that
// is not the sheet's (naming its line), since the origin and the baseline
// are places in that interior. Fewer codes than cells is fine: the cells
// after the last code have none.
Status checkMetricsFit(const MetricsFile& file, const std::string& label, std::int32_t cellCount,
                       std::int32_t maxWidth, std::int32_t maxHeight);

// Whether the codes are one ascending run (c, c + 1, ...): the C header
// then gives the first and the last in place of a table. No codes is no
// run.
bool codesAreOneRun(const std::vector<std::int32_t>& codes);

}  // namespace cellpack
