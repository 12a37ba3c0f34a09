// SPDX-License-Identifier: MIT
// Holds what a run writes on standard error to the tool's manual page: each
// warning and refusal line must have the shape of one of the page's entries
// (src/report/manual_entries.cpp), so a message that the manual does not
// show fails the test that gives it.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "report/manual_entries.h"

namespace cellpack::testing {

// The first of `lines` (one line, or the lines of a standard error) that
// starts with the tool's name and has the shape of no entry of `tool`'s
// manual page; empty when each has.
inline std::string lineNotInManual(std::string_view tool, std::string_view lines) {
    const ManualPage page = tool == "cellunpack" ? ManualPage::Cellunpack : ManualPage::Cellpack;
    std::vector<ManualEntry> entries = manualEntries(page, ManualSection::Diagnostics);
    for (const ManualEntry& entry : manualEntries(page, ManualSection::Warnings))
        entries.push_back(entry);
    std::size_t start = 0;
    while (start < lines.size()) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        std::string line(lines.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The report's lines go to standard error when the data takes
        // standard output; only the tool's own lines are messages.
        if (line.rfind(std::string(tool) + ": ", 0) != 0) {
            start = end + 1;
            continue;
        }
        // "{TOOL}" stands for either tool's name.
        bool found = false;
        for (const ManualEntry& entry : entries) {
            std::string shape(entry.shape);
            if (shape.rfind("{TOOL}", 0) == 0) shape.replace(0, 6, tool);
            if (hasShape(line, shape)) found = true;
        }
        if (!found) return line;
        start = end + 1;
    }
    return {};
}

}  // namespace cellpack::testing
