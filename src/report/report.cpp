// SPDX-License-Identifier: MIT
#include "report/report.h"

namespace cellpack {

void ConsoleReport::runStarted(const std::string& sheetPath, const std::string& outputPath) {
    out_.line(sheetPath);
    out_.line(outputPath);
    out_.line("Creating Main Bitmap");
}

void ConsoleReport::countingColumns() {
    out_.line("counting columns");
}

void ConsoleReport::columnsCounted(std::int32_t columns) {
    out_.put(columns).put(" columns").endLine();
}

void ConsoleReport::countingRows() {
    out_.line("counting rows");
}

void ConsoleReport::rowsCounted(std::int32_t rows) {
    out_.put(rows).put(" rows").endLine();
}

// The report shows the largest height before the largest width, although
// the file's header stores the width first.
void ConsoleReport::gridMeasured(const SheetGrid& grid) {
    out_.put(grid.cells).put(" cells").endLine();
    out_.put(grid.maxHeight).put(" is the max height").endLine();
    out_.put(grid.maxWidth).put(" is the max width").endLine();
}

// The raw box fields, so an empty cell shows its interior size and -1.
void ConsoleReport::cellStarted(std::int32_t number, const CellBox& box) {
    if (!showsCells()) return;
    out_.put("Cell #").put(number).put(":").endLine();
    out_.put("minx=").put(box.minx).endLine();
    out_.put("miny=").put(box.miny).endLine();
    out_.put("maxx=").put(box.maxx).endLine();
    out_.put("maxy=").put(box.maxy).endLine();
}

char* ConsoleReport::previewRow(std::int32_t count) {
    return out_.extend(static_cast<std::size_t>(count));
}

void ConsoleReport::previewRowDone() {
    out_.endLine();
}

}  // namespace cellpack
