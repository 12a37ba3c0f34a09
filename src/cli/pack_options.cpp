// SPDX-License-Identifier: MIT
#include "cli/pack_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "cli/command_line.h"
#include "decode/sheet_formats.h"
#include "encode/annotated/annotate.h"
#include "encode/c_source/c_source.h"
#include "report/manual_entries.h"
#include "report/usage_messages.h"

namespace cellpack {
namespace {

// The options, one enumerator per row of the table below.
enum class PackOption {
    Quiet,
    Strict,
    Format,
    Name,
    Header,
    Annotate,
    Scale,
    Names,
    FirstCode,
    Metrics,
    Nearest,
    Allow,
    Help,
    Version,
};
using Row = OptionRow<PackOption>;

// In the order --help lists them.
constexpr std::array kPackOptions = optionTable(std::array{
    Row{PackOption::Quiet,
        {'q', "quiet", false, "",
         "print no report; warnings and failures still go\n"
         "to standard error"}},
    Row{PackOption::Strict,
        {0, "strict", false, "",
         "treat every warning as a failure: exit 1 and leave\n"
         "OUT untouched"}},
    Row{PackOption::Format,
        {'f', "format", true, "FORMAT",
         "bin (the packed cell file, the default) or c\n"
         "(C source holding the same bytes)"}},
    Row{PackOption::Name, {0, "name", true, "IDENT", "with --format=c: the C name of the array"}},
    Row{PackOption::Header,
        {0, "header", true, "FILE.h", "with --format=c: also write a header declaring it"}},
    Row{PackOption::Annotate,
        {0, "annotate", true, "FILE.png",
         "also write a PNG picture of the sheet as cellpack\n"
         "read it: its grid, boxes and what the warnings\n"
         "name; with it OUT may be left out"}},
    Row{PackOption::Scale,
        {0, "scale", true, "N",
         "with --annotate: magnify the sheet N times (1 to\n"
         "32); by default as much as 4096 pixels a side allow"}},
    Row{PackOption::Names,
        {0, "names", true, "FILE",
         "with --header: a C name for each cell, one a line\n"
         "in cell order; the header gets a macro for each"}},
    Row{PackOption::FirstCode,
        {0, "first-code", true, "N",
         "with --header: the character code of cell 0\n"
         "(0 to 1114111, or in hex as 0x10FFFF or U+10FFFF),\n"
         "as the header's macro FIRST_CODE"}},
    Row{PackOption::Metrics,
        {0, "metrics", true, "FILE",
         "read the text metrics of the sheet's cells (a\n"
         "file of docs/format.md): with --format=c the\n"
         "source and header give them for drawing text"}},
    Row{PackOption::Nearest,
        {0, "nearest", false, "",
         "make every pixel of no key colour its nearest key\n"
         "colour before the grid is read (a warning says\n"
         "how many)"}},
    Row{PackOption::Allow,
        {0, "allow", true, "KIND[,KIND]",
         "give no warning of these kinds, named in the\n"
         "manual, not even under --strict"}},
    Row{PackOption::Help, {'h', "help", false, "", "print this help"}},
    Row{PackOption::Version,
        {0, "version", false, "", "print the version and the image formats read"}},
});
static_assert(kPackOptions.size() == static_cast<std::size_t>(PackOption::Version) + 1);

// Where the options' help text starts: after "  -f, --format=FORMAT  ".
constexpr std::size_t kHelpColumn = 23;

ParsedPackCommand usageError(std::string error) {
    ParsedPackCommand parsed;
    parsed.command = PackCommand::Usage;
    parsed.usageError = std::move(error);
    return parsed;
}

// The picture is a PNG, in a file of a PNG's name.
std::string checkAnnotate(const std::string& path) {
    if (!CELLPACK_HAS_PNG) return annotateWithoutPng();
    if (!endsWithIgnoringCase(path, ".png")) return annotateNotPng(path);
    return {};
}

// An array name that would not compile, and a header that has no file to
// go to, are mistakes of the command line, found before anything is read.
std::string checkCOptions(const CommandLine& line) {
    if (const std::string* name = optionValue(line, PackOption::Name)) {
        if (Status usable = checkCIdentifier(*name); !usable) return usable.error();
    }
    if (const std::string* header = optionValue(line, PackOption::Header)) {
        if (header->empty()) return headerNeedsFileName();
        if (*header == "-") return headerNotToStandardOutput();
    }
    return {};
}

// --names and --first-code give the header macros, so they need one, and
// each says what cell numbers mean in its own way, so only one of them.
std::string readCellMacroOptions(const CommandLine& line, PackOptions& options) {
    const std::string* names = optionValue(line, PackOption::Names);
    const std::string* firstCode = optionValue(line, PackOption::FirstCode);
    if (names == nullptr && firstCode == nullptr) return {};
    if (names != nullptr && firstCode != nullptr) return namesExcludeFirstCode();
    if (options.headerPath.empty()) return cellMacrosNeedHeader();
    if (names != nullptr) {
        if (names->empty() || *names == "-") return namesNeedsFileName();
        options.namesPath = *names;
        return {};
    }
    if (!parseCharacterCode(*firstCode, options.firstCode)) return firstCodeNotACode(*firstCode);
    return {};
}

// --metrics gives the cells' codes itself, so not beside --first-code.
std::string readMetricsOption(const CommandLine& line, PackOptions& options) {
    const std::string* metrics = optionValue(line, PackOption::Metrics);
    if (metrics == nullptr) return {};
    if (metrics->empty() || *metrics == "-") return metricsNeedsFileName();
    if (hasOption(line, PackOption::FirstCode)) return metricsExcludeFirstCode();
    options.metricsPath = *metrics;
    return {};
}

// Every --allow, each a list of kinds' names split at its commas; a name
// that is no kind's is a usage error that lists the kinds.
std::string readAllowed(const CommandLine& line, PackOptions& options) {
    const std::vector<std::string_view> kinds = warningKinds();
    for (const ParsedOption& option : line.options) {
        if (option.row != static_cast<std::size_t>(PackOption::Allow)) continue;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = std::min(option.value.find(',', start), option.value.size());
            const std::string name = option.value.substr(start, comma - start);
            if (std::find(kinds.begin(), kinds.end(), name) == kinds.end())
                return unknownWarningKind(name, kinds);
            options.allowed.push_back(name);
            if (comma == option.value.size()) break;
            start = comma + 1;
        }
    }
    return {};
}

}  // namespace

std::string packHelpText() {
    return std::string(kPackUsage) +
           "\n"
           "       cellpack --help | -h | --version\n"
           "\n"
           "Reads the cell sheet SHEET (" +
           builtInFormatNames(" or ", " or ") +
           ") and writes its packed cell file\n"
           "to OUT. The report of the grid and of every cell goes to standard output;\n"
           "warnings and failures go to standard error. OUT is replaced in one step\n"
           "once the whole file is ready; after a failure it is as it was. SHEET and\n"
           "OUT must be different files.\n"
           "\n"
           "Options:\n" +
           optionHelp(kPackOptions, kHelpColumn) +
           "\n"
           "A SHEET of - reads standard input; an OUT of - writes the packed data to\n"
           "standard output, and the report then goes to standard error. Options may\n"
           "stand before or after the paths; -- ends them, so a path that starts\n"
           "with - is given after -- or as ./-name.\n"
           "\n"
           "Exit status:\n"
           "  0  the packed cell file was written\n"
           "  1  the sheet could not be read or packed, the output file could not\n"
           "     be written, memory ran out, or (with --strict) a warning was given\n"
           "  2  wrong command line";
}

ParsedPackCommand parsePackCommand(std::span<const char* const> args) {
    Result<CommandLine> parsedLine = parseCommandLine(args, kPackOptions);
    if (!parsedLine) return usageError(parsedLine.error());
    const CommandLine& line = *parsedLine;

    ParsedPackCommand parsed;
    if (hasOption(line, PackOption::Help)) {
        parsed.command = PackCommand::Help;
        return parsed;
    }
    if (hasOption(line, PackOption::Version)) {
        parsed.command = PackCommand::Version;
        return parsed;
    }
    PackOptions& options = parsed.options;
    if (const std::string* annotate = optionValue(line, PackOption::Annotate)) {
        if (std::string error = checkAnnotate(*annotate); !error.empty()) return usageError(error);
        options.annotatePath = *annotate;
    }
    if (const std::string* scale = optionValue(line, PackOption::Scale)) {
        if (options.annotatePath.empty()) return usageError(scaleNeedsAnnotate());
        if (!parseWholeNumber(*scale, 1, kMaxAnnotationScale, options.scale))
            return usageError(scaleNotANumber(*scale));
    }
    const std::size_t paths = line.operands.size();
    if (paths != 2 && !(paths == 1 && !options.annotatePath.empty()))
        return usageError(packPathCount(paths));
    options.sheetPath = line.operands[0];
    options.hasOutput = paths == 2;
    if (options.hasOutput) options.outputPath = line.operands[1];
    if (paths == 1 && (hasOption(line, PackOption::Format) || hasOption(line, PackOption::Name) ||
                       hasOption(line, PackOption::Header)))
        return usageError(cOptionsNeedOut());
    options.quiet = hasOption(line, PackOption::Quiet);
    options.strict = hasOption(line, PackOption::Strict);
    if (const std::string* format = optionValue(line, PackOption::Format)) {
        if (*format == "bin") {
            options.format = OutputFormat::Binary;
        } else if (*format == "c") {
            options.format = OutputFormat::CSource;
        } else {
            return usageError(unknownOutputFormat(*format));
        }
    } else if (endsWithIgnoringCase(options.outputPath, ".c")) {
        // An OUT named like C source is asked to be C source.
        options.format = OutputFormat::CSource;
    } else if (endsWithIgnoringCase(options.outputPath, ".h")) {
        return usageError(outNamedLikeHeader(options.outputPath));
    }
    if (const std::string* name = optionValue(line, PackOption::Name)) options.name = *name;
    if (const std::string* header = optionValue(line, PackOption::Header))
        options.headerPath = *header;
    if (options.format != OutputFormat::CSource &&
        (!options.name.empty() || !options.headerPath.empty())) {
        return usageError(cOptionsNeedCFormat());
    }
    if (std::string error = checkCOptions(line); !error.empty()) return usageError(error);
    if (std::string error = readCellMacroOptions(line, options); !error.empty()) {
        return usageError(error);
    }
    if (std::string error = readMetricsOption(line, options); !error.empty())
        return usageError(error);
    options.nearest = hasOption(line, PackOption::Nearest);
    if (std::string error = readAllowed(line, options); !error.empty()) return usageError(error);
    parsed.command = PackCommand::Pack;
    return parsed;
}

}  // namespace cellpack
