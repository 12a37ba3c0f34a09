// SPDX-License-Identifier: MIT
// The console report of both tools, in one place: cellpack's opening lines,
// the grid's counts, and every cell's box lines and preview rows (which
// cellunpack prints for the cells of a packed file too). It is fed by the
// passes as they go, so every line is finished the moment its work is done
// (and on a terminal delivered then; see Console).
#pragma once

#include <cstdint>
#include <string>

#include "report/console.h"
#include "sheet/sheet_progress.h"

namespace cellpack {

class ConsoleReport final : public SheetProgress {
public:
    explicit ConsoleReport(Console& out) : out_(out) {}

    // cellpack's first three lines: SHEET and OUT as given, then the line
    // that announces the loading of the sheet.
    void runStarted(const std::string& sheetPath, const std::string& outputPath);

    void countingColumns() override;
    void columnsCounted(std::int32_t columns) override;
    void countingRows() override;
    void rowsCounted(std::int32_t rows) override;
    void gridMeasured(const SheetGrid& grid) override;
    // A console that delivers nothing (the report asked away, or standard
    // output gone) shows no cell.
    bool showsCells() const override { return !out_.broken(); }
    void cellStarted(std::int32_t number, const CellBox& box) override;
    char* previewRow(std::int32_t count) override;
    void previewRowDone() override;

private:
    Console& out_;
};

}  // namespace cellpack
