// SPDX-License-Identifier: MIT
#include "encode/c_source/cell_names.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace cellpack {
namespace {

// The names the header gives its own macros, after the array's name and _.
constexpr std::string_view kHeaderMacros[] = {"SIZE", "CELL_COUNT", "MAX_WIDTH", "MAX_HEIGHT",
                                              "FIRST_CODE"};

// The header's macros for drawing text, when the run has metrics.
constexpr std::string_view kMetricsMacros[] = {
    "ORIGIN_X", "BASELINE", "LINE_HEIGHT", "CELL_WIDTH", "CELL_HEIGHT", "CODE_COUNT", "LAST_CODE"};

// A packed file holds at most 255 cells, so no sheet takes a 256th name:
// that one is kept, for the count's refusal to name its line, and the
// lines after it are not read.
constexpr std::size_t kNamesKept = 256;

// What editors may write at the start of a UTF-8 text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The ASCII ranges are spelled out so that the answer does not depend on the locale, and a byte of
// a UTF-8 character, negative where char is signed, is simply refused.
bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Changes ASCII a to z alone. The collision checks below compare names in this spelling, since two
// names that differ in case give one macro.
std::string upperCase(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// Returns a view into the caller's text. Stripping `\r` lets a file with CRLF line ends parse;
// blanks inside a line stay, so `tile a` reaches nameProblem and is refused.
std::string_view trimmed(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    return line;
}

std::string at(const std::string& label, std::int32_t line) {
    return label + ":" + std::to_string(line) + ": ";
}

std::string sameAsHeaderMacro(std::string_view name, const std::string& upper) {
    std::string words = "'";
    words.append(name).append("' would give its macro the name of the header's own ..._");
    return words + upper;
}

// Why `name` cannot name a cell, or "" when it can.
std::string nameProblem(std::string_view name) {
    std::string quoted = "'";
    quoted.append(name).append("'");
    // front() needs at least one character, which parseCellNames ensures by skipping blank lines
    // first.
    if (!isNameStart(name.front()) || !std::all_of(name.begin(), name.end(), isNameChar)) {
        return quoted + " is not a C name (letters, digits and _, not starting with a digit)";
    }
    // The macro is the array's name, `_` and this name, so a leading `_` would put two in a row. A
    // single one at the end passes.
    if (name.front() == '_' || name.find("__") != std::string_view::npos) {
        return quoted + " starts with _ or holds __, which would make its macro a reserved name";
    }
    // `size` and `Size` both end up as SIZE, so the comparison is on the upper-case form.
    const std::string upper = upperCase(name);
    if (std::find(std::begin(kHeaderMacros), std::end(kHeaderMacros), upper) !=
        std::end(kHeaderMacros)) {
        return sameAsHeaderMacro(name, upper);
    }
    return {};
}

}  // namespace

Result<std::vector<CellName>> parseCellNames(std::string_view text, const std::string& label) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<CellName> names;
    // Each name's macro spelling, and where the names list has it.
    std::unordered_map<std::string, std::size_t> macros;
    std::int32_t lineNumber = 0;
    while (!text.empty() && names.size() < kNamesKept) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a newline, find gives npos, and npos + 1 wraps to 0, which would remove nothing;
        // taking the whole rest ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before the skip below, so blank and comment lines count too and a message gives
        // the line an editor shows.
        ++lineNumber;
        // `#` opens a comment only at the start of a line: `grass # green` is taken as a name and
        // refused.
        if (line.empty() || line.front() == '#') continue;
        if (std::string problem = nameProblem(line); !problem.empty()) {
            return fail(at(label, lineNumber) + problem);
        }
        const auto [entry, isNew] = macros.try_emplace(upperCase(line), names.size());
        if (!isNew) {
            const CellName& earlier = names[entry->second];
            return fail(at(label, lineNumber) + "'" + std::string(line) +
                        "' gives the same macro as '" + earlier.name + "' on line " +
                        std::to_string(earlier.line));
        }
        names.push_back(CellName{std::string(line), lineNumber});
    }
    return names;
}

Status checkCellNamesBeside(const std::vector<CellName>& names, const std::string& label,
                            const std::string& ident) {
    const std::string upper = upperCase(ident);
    // With the array `cellpack_data`, a cell named `include` gives CELLPACK_DATA_INCLUDE; with the
    // array `cellpack`, a cell named `cellpack_h` gives the guard, CELLPACK_CELLPACK_H.
    const std::string taken[] = {"CELLPACK_DATA_INCLUDE", "CELLPACK_DATA_STORAGE",
                                 "CELLPACK_DATA_ATTRIBUTES", "CELLPACK_" + upper + "_H"};
    for (const CellName& name : names) {
        const std::string macro = upper + "_" + upperCase(name.name);
        if (std::find(std::begin(taken), std::end(taken), macro) == std::end(taken)) continue;
        return fail(at(label, name.line) + "'" + name.name + "' would give its macro the name " +
                    macro + ", which the generated files use themselves");
    }
    return {};
}

// Kept apart from parseCellNames because these names clash only in a run with metrics; without
// them a cell may be called `baseline`.
Status checkCellNamesBesideMetrics(const std::vector<CellName>& names, const std::string& label) {
    for (const CellName& name : names) {
        const std::string upper = upperCase(name.name);
        if (std::find(std::begin(kMetricsMacros), std::end(kMetricsMacros), upper) ==
            std::end(kMetricsMacros))
            continue;
        return fail(at(label, name.line) + sameAsHeaderMacro(name.name, upper));
    }
    return {};
}

Status checkCellNameCount(const std::vector<CellName>& names, const std::string& label,
                          std::int32_t cellCount) {
    const auto count = static_cast<std::int32_t>(names.size());
    const std::string cells = std::to_string(cellCount) + (cellCount == 1 ? " cell" : " cells");
    // Cells count from 0, so names[cellCount] is the first name too many: with 4 cells and 6 names
    // it is the fifth name, reported for cell 4.
    if (count > cellCount) {
        return fail(at(label, names[static_cast<std::size_t>(cellCount)].line) +
                    "a name for cell " + std::to_string(cellCount) + ", but the sheet has " +
                    cells + " (one name a cell, in cell order)");
    }
    if (count < cellCount) {
        // Must come before names.back(), which needs a list with at least one name.
        if (names.empty()) return fail(label + ": no names, but the sheet has " + cells);
        return fail(at(label, names.back().line) + "the last name, for cell " +
                    std::to_string(count - 1) + ", but the sheet has " + cells +
                    " (one name a cell, in cell order)");
    }
    return {};
}

}  // namespace cellpack
