// SPDX-License-Identifier: MIT
// Compiled by option_table_test.cmake, once as it stands and once for each
// slip that must not compile: an option table whose rows stand out of
// their enum's order (SLIP_ORDER), and an option looked up by its name as
// a string, where a misspelling would compile and find nothing
// (SLIP_STRING).
#include "cli/command_line.h"

namespace {

enum class Option { Quiet, Scale };

constexpr std::array kOptions = cellpack::optionTable(std::array{
#ifdef SLIP_ORDER
    cellpack::OptionRow<Option>{Option::Scale, {0, "scale", true, "N", ""}},
    cellpack::OptionRow<Option>{Option::Quiet, {'q', "quiet", false, "", ""}},
#else
    cellpack::OptionRow<Option>{Option::Quiet, {'q', "quiet", false, "", ""}},
    cellpack::OptionRow<Option>{Option::Scale, {0, "scale", true, "N", ""}},
#endif
});

}  // namespace

bool scaleGiven(const cellpack::CommandLine& line) {
    static_cast<void>(kOptions);
#ifdef SLIP_STRING
    return cellpack::optionValue(line, "scale") != nullptr;
#else
    return cellpack::hasOption(line, Option::Scale);
#endif
}
