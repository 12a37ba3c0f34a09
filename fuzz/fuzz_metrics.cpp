// SPDX-License-Identifier: MIT
// libFuzzer target for the metrics file of --metrics: any text is either
// refused with a message that names the file, or gives metrics whose own
// text reads back as the same metrics, in the same bytes, and whose C
// source and header can be written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "encode/c_source/c_source.h"
#include "encode/c_source/metrics_file.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool same(const cellpack::TextMetrics& a, const cellpack::TextMetrics& b) {
    return a.originX == b.originX && a.baseline == b.baseline && a.lineHeight == b.lineHeight &&
           a.cellWidth == b.cellWidth && a.cellHeight == b.cellHeight && a.codes == b.codes &&
           a.advances == b.advances;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cellpack::Result<cellpack::MetricsFile> read = cellpack::parseMetricsText(text, "f.txt");
    if (!read) {
        check(read.error().rfind("f.txt", 0) == 0);
        return 0;
    }
    const cellpack::TextMetrics& metrics = read->metrics;
    check(!metrics.codes.empty() && metrics.codes.size() == metrics.advances.size());
    check(read->codeLines.size() == metrics.codes.size());
    const std::string written = cellpack::metricsText(metrics);
    const cellpack::Result<cellpack::MetricsFile> again =
        cellpack::parseMetricsText(written, "f.txt");
    check(again && same(again->metrics, metrics));
    check(cellpack::metricsText(again->metrics) == written);
    // A sheet of one empty cell, with the metrics in its C source and header.
    const std::vector<std::uint8_t> bytes = {2, 1, 0, 0, 0, 0, 0, 0};
    cellpack::CSourceFacts facts{"fuzz", "f.bmp", "font", "font.h"};
    facts.metrics = metrics;
    check(!cellpack::cSourceText(facts, bytes).empty());
    check(!cellpack::cHeaderText(facts, bytes).empty());
    return 0;
}
