// SPDX-License-Identifier: MIT
#include "encode/c_source/metrics_file.h"

#include <array>
#include <cstddef>
#include <optional>
#include <unordered_map>

#include "base/hex.h"

namespace cellpack {
namespace {

// Turns text metrics into a line-based text and back, and checks what was read against a sheet.
// metricsText writes the form that parseMetricsText reads, and both take the names of the shared
// values from one table, kValues. Parsing cuts off a line at a time and hands it to a
// MetricsReader, which treats it as a shared value or a code, fills the caller's MetricsFile and
// remembers line numbers. Its finish must follow the last line, since only then is it known what
// is lacking. checkMetricsFit later uses the kept line numbers to name the line at fault.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::int32_t kLastCode = 0x10FFFF;
// A cell interior and an advance each fit a byte; the other values fit a
// C int of 16 bits, the smallest a device's compiler may have.
constexpr std::int32_t kLargestByte = 255;
constexpr std::int32_t kSmallestInt16 = -32768;
constexpr std::int32_t kLargestInt16 = 32767;

// The values every cell shares, in the order the file gives them.
enum class Value { CellWidth, CellHeight, OriginX, Baseline, LineHeight };

// One shared value: its name as spelled in the file and its bounds, both of them allowed.
struct ValueRow {
    Value value;
    std::string_view name;
    std::int32_t smallest;
    std::int32_t largest;
};

// Drives the reader, its messages and the writer. A new value needs an enumerator, a row here and
// a case in field. MetricsReader sizes lines_ by this table and indexes it by enumerator, so the
// enumerators must stay 0 to size - 1.
constexpr std::array<ValueRow, 5> kValues = {{
    {Value::CellWidth, "cell-width", 0, kLargestByte},
    {Value::CellHeight, "cell-height", 0, kLargestByte},
    {Value::OriginX, "origin-x", kSmallestInt16, kLargestInt16},
    {Value::Baseline, "baseline", kSmallestInt16, kLargestInt16},
    {Value::LineHeight, "line-height", kSmallestInt16, kLargestInt16},
}};

// The member of `metrics` (TextMetrics or const TextMetrics) for `value`.
template <typename Metrics>
auto& field(Metrics& metrics, Value value) {
    // The return type is deduced, so the members returned here must share one type; a const
    // TextMetrics gives const references. LineHeight breaks out to the last return, which leaves
    // no path without a result.
    switch (value) {
        case Value::CellWidth:
            return metrics.cellWidth;
        case Value::CellHeight:
            return metrics.cellHeight;
        case Value::OriginX:
            return metrics.originX;
        case Value::Baseline:
            return metrics.baseline;
        case Value::LineHeight:
            break;
    }
    return metrics.lineHeight;
}

// Whether the character of `code` is written beside it: not where it would
// not show (controls, spaces, a lone surrogate, a byte-order mark), which
// would also make the line hard to read back.
bool shown(std::int32_t code) {
    // The first test also catches negative codes. The second covers DEL, the controls after it and
    // the no-break space.
    if (code <= 0x20 || (code >= 0x7F && code <= 0xA0)) return false;
    if (code == 0xAD || code == 0x1680 || code == 0x3000 || code == 0xFEFF) return false;
    // These ranges hold the wide and narrow spaces, zero-width characters, line and paragraph
    // separators and the marks that steer text direction.
    if ((code >= 0x2000 && code <= 0x200F) || (code >= 0x2028 && code <= 0x202F)) return false;
    if ((code >= 0x205F && code <= 0x206F) || (code >= 0xD800 && code <= 0xDFFF)) return false;
    return code <= kLastCode;
}

std::string utf8Of(std::int32_t code) {
    // Shifts are done on an unsigned copy. There is no range check here: codeLine refuses codes
    // past U+10FFFF before it calls this, so four bytes are enough for it.
    const auto c = static_cast<std::uint32_t>(code);
    std::string bytes;
    const auto put = [&](std::uint32_t byte) { bytes += static_cast<char>(byte); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The lead byte takes the top 4 bits and two more bytes take 6 bits each: 0x20AC gives
        // 0x2, 0x02 and 0x2C, thus E2 82 AC.
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return bytes;
}

// A line or a field as a message quotes it: the start of a long one (a
// file that is no metrics file may be one line of a megabyte), whole UTF-8
// characters.
std::string shortened(std::string_view line) {
    constexpr std::size_t kShown = 60;
    if (line.size() <= kShown) return std::string(line);
    // line[end] is the first byte left out. While it is a continuation byte the cut would split a
    // character, so the cut moves back: for a three-byte character at 58 to 60, end goes from 60
    // to 58 and the whole character is dropped.
    std::size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    return std::string(line.substr(0, end)) + "...";
}

std::string at(const std::string& label, std::int32_t line) {
    return label + ":" + std::to_string(line) + ": ";
}

// The fields are views into `line`, valid as long as its text is. Runs of blanks count as one
// separator, and `\r` is a blank so that CRLF files parse.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // Blanks at the end of a line leave start at the line's size; without this test they would
        // add an empty field.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A decimal number, with a - for a negative one; nullopt for anything else
// or for more digits than any value of the file needs.
std::optional<std::int32_t> decimal(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    // Nine digits reach 999999999 at most, which fits 32 bits, so the loop below cannot overflow.
    // A lone `-` is empty by now and is refused.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::int32_t hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// U+ and one to six hex digits; nullopt for anything else.
std::optional<std::int32_t> codeOf(std::string_view text) {
    if (!text.starts_with("U+") && !text.starts_with("u+")) return std::nullopt;
    text.remove_prefix(2);
    // Six hex digits reach 0xFFFFFF, well inside 32 bits. That is past the last character code,
    // and codeLine refuses the excess with a message of its own.
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::int32_t value = 0;
    for (char c : text) {
        const std::int32_t digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// Matches the exact spelling, case included. The pointer is into the constant table, so it stays
// valid; nullptr means an unknown name.
const ValueRow* valueNamed(std::string_view name) {
    for (const ValueRow& row : kValues)
        if (row.name == name) return &row;
    return nullptr;
}

std::string valueNames() {
    std::string names;
    for (const ValueRow& row : kValues)
        names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

std::string range(std::int32_t smallest, std::int32_t largest) {
    return "from " + std::to_string(smallest) + " to " + std::to_string(largest);
}

// Reads the file line by line into `file`, keeping the line of every
// value given so far.
class MetricsReader {
public:
    // Keeps references to both arguments, so the label and the file must outlive the reader.
    MetricsReader(const std::string& label, MetricsFile& file) : label_(label), file_(file) {}

    Status line(std::int32_t number, std::string_view text) {
        const std::vector<std::string_view> fields = fieldsOf(text);
        // Only a first field starting with `#` makes a comment, so the character `#` can still
        // stand as the second field of its own code line.
        if (fields.empty() || fields.front().starts_with('#')) return {};
        // The first field decides the kind of line. A code with too few or too many fields goes on
        // to the general message at the end.
        if (const std::optional<std::int32_t> code = codeOf(fields.front())) {
            if (fields.size() == 2 || fields.size() == 3) return codeLine(number, *code, fields);
        } else if (fields.size() == 2 && !fields.front().starts_with("U+")) {
            return valueLine(number, fields);
        }
        return fail(at(label_, number) + "'" + shortened(text) +
                    "' is neither a value (NAME NUMBER) nor a code (U+HEX [CHARACTER] ADVANCE)");
    }

    // Reports the first shared value lacking, in table order, then the absence of codes. The two
    // size lines are handed over only on success, for checkMetricsFit to quote.
    Status finish() {
        for (const ValueRow& row : kValues) {
            if (lines_[static_cast<std::size_t>(row.value)] == 0)
                return fail(label_ + ": no line gives " + std::string(row.name));
        }
        if (file_.metrics.codes.empty())
            return fail(label_ + ": no line gives a code (U+HEX [CHARACTER] ADVANCE)");
        file_.cellWidthLine = lines_[static_cast<std::size_t>(Value::CellWidth)];
        file_.cellHeightLine = lines_[static_cast<std::size_t>(Value::CellHeight)];
        return {};
    }

private:
    Status valueLine(std::int32_t number, const std::vector<std::string_view>& fields) {
        const ValueRow* row = valueNamed(fields[0]);
        if (row == nullptr)
            return fail(at(label_, number) + "'" + shortened(fields[0]) + "' is none of " +
                        valueNames());
        const std::optional<std::int32_t> value = decimal(fields[1]);
        if (!value || *value < row->smallest || *value > row->largest)
            return fail(at(label_, number) + std::string(row->name) + " '" + shortened(fields[1]) +
                        "' is not a whole number " + range(row->smallest, row->largest));
        // A reference into lines_, so the assignment below marks the value as given. Line numbers
        // start at 1, which leaves 0 free to mean not yet given.
        std::int32_t& earlier = lines_[static_cast<std::size_t>(row->value)];
        if (earlier != 0)
            return fail(at(label_, number) + std::string(row->name) + " again (first on line " +
                        std::to_string(earlier) + ")");
        earlier = number;
        field(file_.metrics, row->value) = *value;
        return {};
    }

    Status codeLine(std::int32_t number, std::int32_t code,
                    const std::vector<std::string_view>& fields) {
        const std::string name = unicodeName(code);
        // Comes before utf8Of, whose four-byte form is meant for codes up to this limit.
        if (code > kLastCode)
            return fail(at(label_, number) + name + " is past U+10FFFF, the last character code");
        // The character is optional but must agree with the code when present, which catches a
        // line where only one of the two was edited. The message adds the right character only
        // where it would show.
        if (fields.size() == 3 && fields[1] != utf8Of(code)) {
            const std::string own = shown(code) ? " ('" + utf8Of(code) + "')" : "";
            return fail(at(label_, number) + "'" + shortened(fields[1]) +
                        "' is not the character of " + name + own);
        }
        const std::optional<std::int32_t> advance = decimal(fields.back());
        if (!advance || *advance < 0 || *advance > kLargestByte)
            return fail(at(label_, number) + "the advance '" + shortened(fields.back()) + "' of " +
                        name + " is not a whole number " + range(0, kLargestByte));
        // A repeated code keeps its first line number in the map, and the message quotes that
        // line.
        const auto [entry, isNew] = codeLines_.try_emplace(code, number);
        if (!isNew)
            return fail(at(label_, number) + name + " again (first on line " +
                        std::to_string(entry->second) + ")");
        // The three lists grow together, after every check has passed, so index i means cell i in
        // each of them. checkMetricsFit relies on this to find a code's line.
        file_.metrics.codes.push_back(code);
        file_.metrics.advances.push_back(*advance);
        file_.codeLines.push_back(number);
        return {};
    }

    const std::string& label_;
    MetricsFile& file_;
    std::array<std::int32_t, kValues.size()> lines_ = {};
    std::unordered_map<std::int32_t, std::int32_t> codeLines_;
};

}  // namespace

// Codes are written in their given order, since a code's position is its cell number; sorting them
// would assign them to other cells.
std::string metricsText(const TextMetrics& metrics) {
    std::string text =
        "# Text metrics for cellpack (docs/format.md): the values every cell\n"
        "# shares, in pixels, then one line a cell, in cell order: its code,\n"
        "# its character and how far the pen moves after it.\n";
    for (const ValueRow& row : kValues) {
        text += std::string(row.name) + " " + std::to_string(field(metrics, row.value)) + "\n";
    }
    for (std::size_t i = 0; i < metrics.codes.size(); ++i) {
        const std::int32_t code = metrics.codes[i];
        text += unicodeName(code) + " ";
        // Leaving the character out gives a line of two fields, which the reader accepts: a space
        // has just its code and advance, while the letter A has its character between them.
        if (shown(code)) text += utf8Of(code) + " ";
        // Writes an advance of 0 where the list of advances is shorter than the list of codes,
        // rather than reading past its end.
        text += std::to_string(i < metrics.advances.size() ? metrics.advances[i] : 0) + "\n";
    }
    return text;
}

Result<MetricsFile> parseMetricsText(std::string_view text, const std::string& label) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    MetricsFile file;
    MetricsReader reader(label, file);
    std::int32_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline takes all that is left, so the loop ends there.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (Status read = reader.line(++number, line); !read) return fail(read.error());
    }
    if (Status finished = reader.finish(); !finished) return fail(finished.error());
    return file;
}

Status checkMetricsFit(const MetricsFile& file, const std::string& label, std::int32_t cellCount,
                       std::int32_t maxWidth, std::int32_t maxHeight) {
    const auto count = static_cast<std::int32_t>(file.metrics.codes.size());
    // Only a surplus of codes fails here. codeLines[cellCount] is the first one too many: with 3
    // cells and 5 codes it is the fourth code, reported for cell 3.
    if (count > cellCount) {
        return fail(at(label, file.codeLines[static_cast<std::size_t>(cellCount)]) +
                    "a code for cell " + std::to_string(cellCount) + ", but the sheet has " +
                    std::to_string(cellCount) + (cellCount == 1 ? " cell" : " cells") +
                    " (one code a cell, in cell order)");
    }
    const auto sizeDiffers = [&](std::int32_t line, std::string_view name, std::int32_t given,
                                 std::int32_t sheet, std::string_view dimension) {
        return fail(at(label, line) + std::string(name) + " " + std::to_string(given) +
                    ", but the sheet's cells are " + std::to_string(sheet) + " pixels " +
                    std::string(dimension) + " inside");
    };
    // The sizes must match exactly, not merely be large enough; width is checked first, so it is
    // the one reported when both differ.
    if (file.metrics.cellWidth != maxWidth)
        return sizeDiffers(file.cellWidthLine, "cell-width", file.metrics.cellWidth, maxWidth,
                           "wide");
    if (file.metrics.cellHeight != maxHeight)
        return sizeDiffers(file.cellHeightLine, "cell-height", file.metrics.cellHeight, maxHeight,
                           "high");
    return {};
}

// Tells whether each code is one more than the code before it: 65, 66, 67 is a run, while 65, 67
// and 66, 65 are not. A single code is a run, an empty list is not.
bool codesAreOneRun(const std::vector<std::int32_t>& codes) {
    if (codes.empty()) return false;
    for (std::size_t i = 1; i < codes.size(); ++i)
        if (codes[i] != codes[i - 1] + 1) return false;
    return true;
}

}  // namespace cellpack
