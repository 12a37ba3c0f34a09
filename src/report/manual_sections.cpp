// SPDX-License-Identifier: MIT
// The manual pages' DIAGNOSTICS and WARNINGS entries, printed as roff from
// the table of manual_entries.cpp.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/manual_entries.h"

namespace cellpack {
namespace {

// Text as roff prints it: a backslash and a minus sign escaped, and a
// line never starting with a control character.
std::string roffText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// The first of "{a|b}"'s alternatives at the group's own level, or the
// group itself when it has none: a value's name.
std::string_view firstAlternative(std::string_view group, bool& isValue) {
    std::int32_t depth = 0;
    for (std::size_t k = 0; k < group.size(); ++k) {
        if (group[k] == '{') ++depth;
        if (group[k] == '}') --depth;
        if (group[k] == '|' && depth == 0) {
            isValue = false;
            return group.substr(0, k);
        }
    }
    isValue = true;
    return group;
}

// A shape in bold, its values in italics; of words that vary with the
// values the manual shows the first form given (the plural, the main case).
void appendShape(std::string& out, std::string_view shape) {
    std::size_t k = 0;
    while (k < shape.size()) {
        if (shape[k] != '{') {
            const std::size_t next = std::min(shape.find('{', k), shape.size());
            out += roffText(shape.substr(k, next - k));
            k = next;
            continue;
        }
        const std::size_t end = shapeGroupEnd(shape, k);
        bool isValue = false;
        const std::string_view shown = firstAlternative(shape.substr(k + 1, end - k - 1), isValue);
        if (isValue) {
            out += "\\fI" + roffText(shown) + "\\fB";
        } else {
            appendShape(out, shown);
        }
        k = end + 1;
    }
}

void appendEntry(std::string& out, const ManualEntry& entry) {
    out += ".TP\n.B " + roffText(entry.name) + "\n.br\n";
    // A warning's kind, as --allow takes it.
    if (!entry.kind.empty()) out += "Kind: \\fB" + roffText(entry.kind) + "\\fR\n.br\n";
    out += "\\fB";
    appendShape(out, entry.shape);
    out += "\\fR\n.br\nCause: " + roffText(entry.cause) + ".\n.br\nFix: " + roffText(entry.fix) +
           ".\n";
}

bool onPage(const ManualEntry& entry, ManualPage page) {
    return entry.page == page || entry.page == ManualPage::Both;
}

// Every entry of an enum in the enum's order: its enumerators run from 0,
// and the first value past them falls out of the switch with no name.
template <typename Kind, typename Visit>
void forEachEntry(Visit visit) {
    for (std::int32_t k = 0;; ++k) {
        const ManualEntry entry = manualEntry(static_cast<Kind>(k));
        if (entry.name.empty()) return;
        visit(entry);
    }
}

}  // namespace

std::vector<ManualEntry> manualEntries(ManualPage page, ManualSection section) {
    std::vector<ManualEntry> entries;
    const auto add = [&](const ManualEntry& entry) {
        if (onPage(entry, page)) entries.push_back(entry);
    };
    if (section == ManualSection::Diagnostics) {
        forEachEntry<Refusal>(add);
    } else if (page == ManualPage::Cellunpack) {
        forEachEntry<UnpackWarning>(add);
    } else {
        for (const ManualEntry& entry : warningEntries()) add(entry);
    }
    return entries;
}

std::string manualSection(ManualPage page, ManualSection section) {
    std::string out;
    for (const ManualEntry& entry : manualEntries(page, section)) appendEntry(out, entry);
    return out;
}

}  // namespace cellpack
