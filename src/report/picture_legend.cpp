// SPDX-License-Identifier: MIT
#include "report/picture_legend.h"

#include "report/sheet_warnings.h"

namespace cellpack {

std::vector<std::string> pictureLegend(const StreamPath& sheet, const SheetGrid& grid,
                                       const std::vector<DecoderWarning>& decoderNotes,
                                       const std::vector<SheetWarning>& warnings,
                                       std::string_view refusal) {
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
    return legend;
}

}  // namespace cellpack
