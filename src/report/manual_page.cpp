// SPDX-License-Identifier: MIT
// Writes a manual page from its template, with the entries of every refusal
// and warning of its tool in place of the template's marker lines; run by
// the build. With --names it prints the names of one section's entries,
// one a line, for the tests that hold the pages and the README to them.
//   cellpack_manual cellpack|cellunpack TEMPLATE PAGE
//   cellpack_manual --names cellpack|cellunpack diagnostics|warnings
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "report/manual_entries.h"

namespace {

constexpr std::string_view kDiagnosticsMarker = ".\\\" cellpack-manual: diagnostics";
constexpr std::string_view kWarningsMarker = ".\\\" cellpack-manual: warnings";

int fail(const std::string& message) {
    std::fprintf(stderr, "cellpack_manual: %s\n", message.c_str());
    return 1;
}

// The page of a tool, by its name.
bool pageOf(std::string_view tool, cellpack::ManualPage& page) {
    if (tool != "cellpack" && tool != "cellunpack") return false;
    page = tool == "cellpack" ? cellpack::ManualPage::Cellpack : cellpack::ManualPage::Cellunpack;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cellpack;
    ManualPage page = ManualPage::Cellpack;
    if (argc == 4 && std::string_view(argv[1]) == "--names") {
        const std::string_view section = argv[3];
        if (!pageOf(argv[2], page) || (section != "diagnostics" && section != "warnings"))
            return fail("usage: cellpack_manual --names cellpack|cellunpack diagnostics|warnings");
        const ManualSection which =
            section == "warnings" ? ManualSection::Warnings : ManualSection::Diagnostics;
        for (const ManualEntry& entry : manualEntries(page, which))
            std::printf("%.*s\n", static_cast<int>(entry.name.size()), entry.name.data());
        return 0;
    }
    if (argc != 4 || !pageOf(argv[1], page))
        return fail("usage: cellpack_manual cellpack|cellunpack TEMPLATE PAGE");
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[2]);
    std::string text;
    std::string line;
    bool diagnostics = false;
    bool warnings = false;
    while (std::getline(in, line)) {
        if (line == kDiagnosticsMarker) {
            text += manualSection(page, ManualSection::Diagnostics);
            diagnostics = true;
        } else if (line == kWarningsMarker) {
            text += manualSection(page, ManualSection::Warnings);
            warnings = true;
        } else {
            text += line + "\n";
        }
    }
    if (!diagnostics || !warnings)
        return fail(std::string(argv[2]) + " lacks a marker line of the diagnostics or warnings");
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    out.close();
    if (!out) return fail(std::string("cannot write ") + argv[3]);
    return 0;
}
