// SPDX-License-Identifier: MIT
#include "report/output_words.h"

namespace cellpack {

// The switch has no default. A value that matches no case falls to the empty view at the end. The
// views point at string literals, so they stay valid after the call.
std::string_view roleName(OutputRole role) {
    switch (role) {
        case OutputRole::Out:
            return "OUT";
        case OutputRole::Header:
            return "--header";
        case OutputRole::Annotate:
            return "--annotate";
        case OutputRole::Metrics:
            return "--metrics";
        case OutputRole::Sheet:
            return "SHEET";
        case OutputRole::SheetOut:
            return "--sheet-out";
    }
    return {};
}

// The names carry no article, because callers put their own words before them, as "the " in
// shownInFailure below.
std::string_view contentName(OutputContent content) {
    switch (content) {
        case OutputContent::PackedFile:
            return "packed file";
        case OutputContent::CSource:
            return "C source";
        case OutputContent::CHeader:
            return "C header";
        case OutputContent::Picture:
            return "picture";
        case OutputContent::Metrics:
            return "metrics file";
        case OutputContent::Sheet:
            return "sheet";
    }
    return {};
}

std::string shownInFailure(const OutputFile& output) {
    // Standard output has no file name to quote, so the failure names the content instead.
    if (output.path.isStream())
        return "the " + std::string(contentName(output.content)) + " to standard output";
    return "'" + output.path.text() + "'";
}

}  // namespace cellpack
