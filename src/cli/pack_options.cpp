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
    // An enumerator's value serves as the number of its row: readFontOptions indexes kPackOptions
    // with it and readAllowed compares it with a parsed option's row. Adding or moving an option
    // means changing both lists in the same place.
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
    Size,
    Codes,
    Levels,
    Face,
    SheetOut,
    Colours,
    Help,
    // This stays last, since the static_assert after the table works out the number of rows from
    // it.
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
         "file of docs/format.md), or with a font write its\n"
         "own; with --format=c the source and header give\n"
         "them for drawing text"}},
    Row{PackOption::Nearest,
        {0, "nearest", false, "",
         "make every pixel of no key colour its nearest key\n"
         "colour before the grid is read (a warning says\n"
         "how many)"}},
    Row{PackOption::Allow,
        {0, "allow", true, "KIND[,KIND]",
         "give no warning of these kinds, named in the\n"
         "manual, not even under --strict"}},
    Row{PackOption::Size,
        {0, "size", true, "N",
         "with a font: its size in pixels (a bitmap font:\n"
         "the height of one of its strikes)"}},
    Row{PackOption::Codes,
        {0, "codes", true, "LIST",
         "with a font: the characters, one cell each, in\n"
         "order: codes and ranges A-B, comma-separated,\n"
         "decimal, 0x or U+ hex (default 32-126, at most 255)"}},
    Row{PackOption::Levels,
        {0, "levels", true, "4|2",
         "with a font: 4 levels of gray (the default) or 2\n"
         "(plain one-bit glyphs)"}},
    Row{PackOption::Face, {0, "face", true, "N", "with a font collection: the face (default 0)"}},
    Row{PackOption::SheetOut,
        {0, "sheet-out", true, "FILE",
         "with a font: also write the generated sheet, as\n"
         "FILE.png or FILE.bmp, to edit and pack again"}},
    Row{PackOption::Colours,
        {0, "colours", true, "SEP,C3,C2,C1,C0",
         "with --sheet-out: draw it in these key colours,\n"
         "each #RRGGBB (or #RRGGBBAA for a PNG)"}},
    Row{PackOption::Help, {'h', "help", false, "", "print this help"}},
    Row{PackOption::Version, {0, "version", false, "", "print the version and the formats read"}},
});
// Version has the value 19, so the table must hold 20 rows. This catches a row that is missing or
// left over; it compares counts, not the order.
static_assert(kPackOptions.size() == static_cast<std::size_t>(PackOption::Version) + 1);

// Where the options' help text starts: after "  -f, --format=FORMAT  ".
constexpr std::size_t kHelpColumn = 23;

// Starts from a fresh result, so whatever options were read before the mistake was found are
// dropped and the caller gets the message alone.
ParsedPackCommand usageError(std::string error) {
    ParsedPackCommand parsed;
    parsed.command = PackCommand::Usage;
    parsed.usageError = std::move(error);
    return parsed;
}

// The picture is a PNG, in a file of a PNG's name.
std::string checkAnnotate(const std::string& path) {
    // The build is asked about first: without PNG support no file name could help, so the name is
    // not judged.
    if (!CELLPACK_HAS_PNG) return annotateWithoutPng();
    if (!endsWithIgnoringCase(path, ".png")) return annotateNotPng(path);
    return {};
}

// An array name that would not compile, and a header that has no file to
// go to, are mistakes of the command line, found before anything is read.
std::string checkCOptions(const CommandLine& line) {
    // This looks at the options as given, not at options.name and options.headerPath, because an
    // empty string there also means that the option is absent. An empty --header value would
    // otherwise pass for no header at all.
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
    // Needs options.headerPath to be filled already, so parsePackCommand stores --header before it
    // calls this.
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
    // The code is written straight into options.firstCode, which keeps its -1 when the option is
    // not given.
    if (!parseCharacterCode(*firstCode, options.firstCode)) return firstCodeNotACode(*firstCode);
    return {};
}

// --metrics gives the cells' codes itself, so not beside --first-code.
std::string readMetricsOption(const CommandLine& line, PackOptions& options) {
    // Only --first-code is refused beside --metrics here; --names may stand with it. An empty
    // value or "-" is refused, so a metricsPath that is not empty is the same as the option having
    // been given.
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
    // The loop goes over the parsed options themselves instead of asking optionValue for one
    // value, so that each --allow adds its kinds to the same list.
    for (const ParsedOption& option : line.options) {
        if (option.row != static_cast<std::size_t>(PackOption::Allow)) continue;
        std::size_t start = 0;
        while (true) {
            // Without a further comma, find gives npos and min turns it into the length of the
            // value, which marks the last name. For "a,b" the first pass has comma 1 and takes
            // "a"; the second starts at 2, has comma 3, the length, and takes "b".
            const std::size_t comma = std::min(option.value.find(',', start), option.value.size());
            const std::string name = option.value.substr(start, comma - start);
            // An empty piece, as between two commas in a row, is looked up like any other name.
            if (std::find(kinds.begin(), kinds.end(), name) == kinds.end())
                return unknownWarningKind(name, kinds);
            options.allowed.push_back(name);
            if (comma == option.value.size()) break;
            start = comma + 1;
        }
    }
    return {};
}

// A font's size is at most this many pixels: a cell holds 255 at most,
// and far beyond it FreeType only spends time on glyphs that cannot fit.
constexpr std::int32_t kMaxFontSize = 4096;

// The font's options. Whether SHEET is a font is known only once it is
// read, so they are checked against it then (cli/run.cpp).
std::string readFontOptions(const CommandLine& line, PackOptions& options) {
    constexpr PackOption kFontOptions[] = {PackOption::Size, PackOption::Codes, PackOption::Levels,
                                           PackOption::Face, PackOption::SheetOut};
    // Keeps the first option in the order of kFontOptions, not of the command line: "--face 1
    // --size 12" records "--size". --colours needs no place in the list, since it is refused
    // further down unless --sheet-out, which is in the list, was given.
    for (const PackOption option : kFontOptions)
        if (options.fontOptionGiven.empty() && hasOption(line, option))
            options.fontOptionGiven =
                "--" + std::string(kPackOptions[static_cast<std::size_t>(option)].longName);
    // Without --size the fontSize stays 0, a value the range from 1 cannot give, so 0 keeps
    // meaning that no size was asked for.
    if (const std::string* size = optionValue(line, PackOption::Size)) {
        if (!parseWholeNumber(*size, 1, kMaxFontSize, options.fontSize))
            return fontSizeNotANumber(*size);
    }
    options.codes.clear();
    if (const std::string* codes = optionValue(line, PackOption::Codes)) {
        if (std::string error = parseCodeList(*codes, options.codes); !error.empty()) return error;
    } else {
        // Both ends are included, so the default is 126 - 32 + 1 = 95 codes, well within
        // kMaxFontCodes.
        for (std::int32_t code = kDefaultFirstFontCode; code <= kDefaultLastFontCode; ++code)
            options.codes.push_back(code);
    }
    if (const std::string* levels = optionValue(line, PackOption::Levels)) {
        // The text is compared as it stands, so "04" is refused though it is the number 4. After
        // this line the value is one of the two, and the test for "2" below settles which.
        if (*levels != "4" && *levels != "2") return levelsNotFourOrTwo(*levels);
        options.levels = *levels == "2" ? 2 : 4;
    }
    if (const std::string* face = optionValue(line, PackOption::Face)) {
        if (!parseWholeNumber(*face, 0, 65535, options.face)) return faceNotANumber(*face);
    }
    if (const std::string* sheet = optionValue(line, PackOption::SheetOut)) {
        // The ending picks the kind of image. An empty value has neither ending and is refused, so
        // from here on an empty sheetOutPath means that --sheet-out was not given.
        const bool png = endsWithIgnoringCase(*sheet, ".png");
        if (!png && !endsWithIgnoringCase(*sheet, ".bmp")) return sheetOutNotImage(*sheet);
        if (png && !CELLPACK_HAS_PNG) return sheetOutWithoutPng();
        options.sheetOutPath = *sheet;
    }
    if (const std::string* colours = optionValue(line, PackOption::Colours)) {
        // --sheet-out has to be read before this: its path shows whether the option is there, and
        // parseColours is handed the path along with the colours.
        if (options.sheetOutPath.empty()) return coloursNeedSheetOut();
        if (std::string error = parseColours(*colours, options.sheetOutPath, options.key);
            !error.empty())
            return error;
    }
    return {};
}

// What --help says of fonts, in a build that reads them.
std::string fontParagraph() {
    // A build that reads no fonts gives an empty string, which packHelpText can join in without
    // leaving a gap.
    if (builtInFontNames().empty()) return {};
    return "SHEET may also be a font: TrueType or OpenType (or a collection of\n"
           "them), BDF or PCF (also gzip-compressed). FreeType renders the glyphs of\n"
           "--codes at --size, and they are packed as the cells of a sheet drawn in\n"
           "memory.\n"
           "\n";
}

}  // namespace

// Splits the text at its commas and adds each item's codes before it reads the next. After an
// error codes may still hold the items read so far, so it is of use only when the returned string
// is empty.
std::string parseCodeList(std::string_view text, std::vector<std::int32_t>& codes) {
    codes.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        // A range's dash stands after its first code's first character, so
        // that no code is read as a negative number.
        const std::size_t dash = item.find('-', 1);
        std::int32_t first = 0;
        std::int32_t last = 0;
        // An item without a dash is a range of one code. For "65-70" the dash is at 2, giving 65
        // and 70; "-5" has no dash from its second character on, so it goes to parseCharacterCode
        // whole.
        if (dash == std::string_view::npos) {
            if (!parseCharacterCode(item, first)) return codesNotAList(text, item);
            last = first;
        } else if (!parseCharacterCode(item.substr(0, dash), first) ||
                   !parseCharacterCode(item.substr(dash + 1), last) || last < first) {
            return codesNotAList(text, item);
        }
        // The room left is checked before a range is added, so a huge range is refused without
        // filling memory first. With 250 codes held, 5 are left: a range of five has last - first
        // = 4 and fits, one of six has 5 and is refused.
        if (last - first >= kMaxFontCodes - static_cast<std::int32_t>(codes.size()))
            return tooManyCodes(text, kMaxFontCodes);
        for (std::int32_t code = first; code <= last; ++code) codes.push_back(code);
        if (comma == text.size()) break;
        start = comma + 1;
    }
    // A code given twice would have two cells, and a metrics file lists
    // each code once, so the file written for the font would not read back.
    for (std::size_t n = 1; n < codes.size(); ++n)
        if (std::find(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(n), codes[n]) !=
            codes.begin() + static_cast<std::ptrdiff_t>(n))
            return codeGivenTwice(text, codes[n]);
    return {};
}

std::string packHelpText() {
    // kPackUsage is a plain pointer, so it becomes a std::string first; two C strings cannot be
    // joined with +.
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
           "\n" +
           fontParagraph() + "Options:\n" + optionHelp(kPackOptions, kHelpColumn) +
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

// Checks run in an order that later steps lean on: the picture before the paths, the format before
// the C options, the header before the options that need one. The first mistake found ends the
// parsing and is the one reported.
ParsedPackCommand parsePackCommand(std::span<const char* const> args) {
    Result<CommandLine> parsedLine = parseCommandLine(args, kPackOptions);
    if (!parsedLine) return usageError(parsedLine.error());
    const CommandLine& line = *parsedLine;

    ParsedPackCommand parsed;
    // Help and version return before the paths are counted, so they need no SHEET or OUT.
    if (hasOption(line, PackOption::Help)) {
        parsed.command = PackCommand::Help;
        return parsed;
    }
    if (hasOption(line, PackOption::Version)) {
        parsed.command = PackCommand::Version;
        return parsed;
    }
    PackOptions& options = parsed.options;
    // Read ahead of the paths, because annotatePath decides whether a single path is enough.
    // checkAnnotate lets no empty value through, so an empty annotatePath means that the option is
    // absent.
    if (const std::string* annotate = optionValue(line, PackOption::Annotate)) {
        if (std::string error = checkAnnotate(*annotate); !error.empty()) return usageError(error);
        options.annotatePath = *annotate;
    }
    // When --scale is absent, scale keeps its 0, which lies outside the range accepted here and
    // stands for the default.
    if (const std::string* scale = optionValue(line, PackOption::Scale)) {
        if (options.annotatePath.empty()) return usageError(scaleNeedsAnnotate());
        if (!parseWholeNumber(*scale, 1, kMaxAnnotationScale, options.scale))
            return usageError(scaleNotANumber(*scale));
    }
    const std::size_t paths = line.operands.size();
    // Two paths pass, and one passes with --annotate; none or three are refused either way. After
    // this operands[0] exists, and operands[1] does when there are two.
    if (paths != 2 && !(paths == 1 && !options.annotatePath.empty()))
        return usageError(packPathCount(paths));
    options.sheetPath = line.operands[0];
    options.hasOutput = paths == 2;
    if (options.hasOutput) options.outputPath = line.operands[1];
    // These options describe OUT, so without it even --format=bin is refused. It also means that a
    // header is never planned without an OUT, which writeOutputs counts on.
    if (paths == 1 && (hasOption(line, PackOption::Format) || hasOption(line, PackOption::Name) ||
                       hasOption(line, PackOption::Header)))
        return usageError(cOptionsNeedOut());
    options.quiet = hasOption(line, PackOption::Quiet);
    options.strict = hasOption(line, PackOption::Strict);
    // A given --format wins over OUT's name: with --format=bin, cells.c receives the packed file.
    // Without the option, cells.c is written as C source and cells.h is refused. When OUT is left
    // out its path is empty, matches neither ending, and the format stays Binary.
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
    // This comes after the format is settled, so --name and --header are accepted when the name of
    // OUT alone asked for C source.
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
    // The names are checked against the known kinds here, so a misspelt one stops the run before
    // SHEET is read.
    if (std::string error = readAllowed(line, options); !error.empty()) return usageError(error);
    if (std::string error = readFontOptions(line, options); !error.empty())
        return usageError(error);
    // The command starts out as Usage and becomes Pack only once each check above has passed.
    parsed.command = PackCommand::Pack;
    return parsed;
}

}  // namespace cellpack
