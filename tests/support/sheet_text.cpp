#include "sheet_text.h"

#include <cstdio>
#include <cstdlib>

namespace cellpack::testing {

std::uint32_t colourOfChar(char c) {
    switch (c) {
        case '.': return kMagenta;
        case '3': return kBlack;
        case '2': return kGrey;
        case '1': return kLightGrey;
        case '0': return kWhite;
        case '-': return kBlue;
        case '?': return kRed;
    }
    std::fprintf(stderr, "unknown sheet character '%c'\n", c);
    std::abort();
}

PixelTable sheetFromText(const std::vector<std::string>& rows) {
    PixelTable table;
    table.height = static_cast<std::int32_t>(rows.size());
    table.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const std::string& row : rows) {
        if (static_cast<std::int32_t>(row.size()) != table.width) {
            std::fprintf(stderr, "sheet rows differ in length\n");
            std::abort();
        }
        for (char c : row) table.pixels.push_back(colourOfChar(c));
    }
    return table;
}

std::vector<std::string> workedExampleText() {
    // Columns: x = 0 (marks), cell column 0, x = 7 (marks), cell column 1,
    // x = 14 (key).
    return {
        "." "------" "." "------" ".",  // y = 0: column marks at x = 0, 7, 14
        "-" "......" "." "...3.." "3",
        "-" ".32103" "." "...3.." "2",
        "-" ".2.?12" "." "......" "1",
        "-" ".10001" "." "......" "0",
        "-" "......" "." "......" "-",
        "." "------" "-" "------" "-",  // y = 6: row mark
        "-" "......" "." "333333" "-",
        "-" "......" "." "3....3" "-",
        "-" "..0123" "." "3.00.3" "-",
        "-" "......" "." "3....3" "-",
        "-" "......" "." "333333" "-",
        "." "------" "-" "------" "-",  // y = 12: row mark
    };
}

}  // namespace cellpack::testing
