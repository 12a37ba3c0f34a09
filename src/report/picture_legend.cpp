// SPDX-License-Identifier: MIT
#include "report/picture_legend.h"

#include "report/sheet_warnings.h"

namespace cellpack {

// Each line is appended in a fixed order: counts, decoder warnings, sheet warnings, refusal,
// unnumbered cells. The parts that have nothing to say add no line at all.
std::vector<std::string> pictureLegend(const StreamPath& sheet, const SheetGrid& grid,
                                       const std::vector<DecoderWarning>& decoderNotes,
                                       const std::vector<SheetWarning>& warnings,
                                       std::string_view refusal,
                                       std::span<const std::int32_t> unnumbered) {
    std::vector<std::string> legend;
    legend.push_back(sheet.shown() + ": " + std::to_string(grid.columns) + " columns, " +
                     std::to_string(grid.rows) + " rows, " + std::to_string(grid.cells) +
                     " cells, largest cell " + std::to_string(grid.maxWidth) + " x " +
                     std::to_string(grid.maxHeight));
    for (const DecoderWarning& warning : decoderNotes)
        legend.push_back("warning: " + warningWords(sheet, warning));
    for (const SheetWarning& warning : warnings)
        legend.push_back("warning: " + warningWords(sheet, warning));
    if (!refusal.empty()) legend.push_back("cannot pack: " + std::string(refusal));
    // unnumberedCellsLine answers an empty string for no cells, which would stand in the legend as
    // a blank line without this test.
    if (!unnumbered.empty()) legend.push_back(unnumberedCellsLine(unnumbered));
    return legend;
}

// The cells 3, 4, 5, 9 become the runs "3 to 5" and "9", and the line starts "cells 3 to 5 and 9
// are numbered here".
std::string unnumberedCellsLine(std::span<const std::int32_t> unnumbered) {
    if (unnumbered.empty()) return {};
    constexpr std::size_t kMostRuns = 12;
    std::vector<std::string> runs;
    std::size_t named = 0;
    for (std::size_t at = 0; at < unnumbered.size() && runs.size() < kMostRuns;) {
        // A run grows only while each number is one more than the last, so the input must be
        // ascending for neighbours to be joined.
        std::size_t end = at + 1;
        while (end < unnumbered.size() && unnumbered[end] == unnumbered[end - 1] + 1) ++end;
        const std::string first = std::to_string(unnumbered[at]);
        if (end - at == 1)
            runs.push_back(first);
        else if (end - at == 2)
            runs.push_back(first + ", " + std::to_string(unnumbered[at + 1]));
        else
            runs.push_back(first + " to " + std::to_string(unnumbered[end - 1]));
        named = end;
        at = end;
    }
    // `named` is the index just past the last run listed, so this counts cells, not runs: 30 cells
    // with no neighbours give 12 named and 18 more.
    const std::size_t more = unnumbered.size() - named;
    std::string line = unnumbered.size() == 1 ? "cell " : "cells ";
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // The last run gets " and " only when nothing follows it; otherwise the "more" part below
        // brings the " and ".
        if (k > 0) line += k + 1 == runs.size() && more == 0 ? " and " : ", ";
        line += runs[k];
    }
    if (more > 0) line += " and " + std::to_string(more) + " more";
    return line + (unnumbered.size() == 1 ? " is" : " are") +
           " numbered here, not in the picture: no room there for the number, or a ring over it";
}

}  // namespace cellpack
