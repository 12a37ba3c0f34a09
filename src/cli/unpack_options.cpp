// SPDX-License-Identifier: MIT
#include "cli/unpack_options.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/hex.h"
#include "cli/command_line.h"
#include "report/usage_messages.h"

namespace cellpack {
namespace {

// The options, one enumerator per row of the table below.
enum class UnpackOption {
    Quiet,
    Blank,
    Colours,
    Help,
    Version,
};
using Row = OptionRow<UnpackOption>;

// In the order --help lists them.
constexpr std::array kUnpackOptions = optionTable(std::array{
    Row{UnpackOption::Quiet,
        {'q', "quiet", false, "",
         "print no cell listing; warnings and failures still go to\n"
         "standard error"}},
    Row{UnpackOption::Blank,
        {0, "blank", false, "", "write an empty sheet of COUNT cells of WIDTH x HEIGHT"}},
    Row{UnpackOption::Colours,
        {0, "colours", true, "SEP,C3,C2,C1,C0",
         "draw SHEET in these key colours, each #RRGGBB\n"
         "(or #RRGGBBAA for a PNG SHEET), five different\n"
         "ones: the separator, then codes 3 to 0"}},
    Row{UnpackOption::Help, {'h', "help", false, "", "print this help"}},
    Row{UnpackOption::Version,
        {0, "version", false, "", "print the version and the image formats written"}},
});
// Version is the last enumerator, so its value 4 plus 1 is the number of options, 5. A new option
// goes before Version and gets its own row; the check compares only the counts, so a row in the
// wrong place would pass it.
static_assert(kUnpackOptions.size() == static_cast<std::size_t>(UnpackOption::Version) + 1);

// Where the options' help text starts: after "  -q, --quiet  ".
constexpr std::size_t kHelpColumn = 15;

ParsedUnpackCommand usageError(std::string error) {
    ParsedUnpackCommand parsed;
    parsed.command = UnpackCommand::Usage;
    parsed.usageError = std::move(error);
    return parsed;
}

// Image formats that a sheet's name may ask for but cellunpack does not
// write: refused before anything is read, instead of a BMP under that name.
std::string unwrittenFormatError(const std::string& sheetPath) {
    struct Extension {
        std::string_view end;
        std::string_view format;
    };
    static constexpr Extension kUnwritten[] = {
        {".gif", "GIF"},  {".jpg", "JPEG"},  {".jpeg", "JPEG"}, {".webp", "WebP"},
        {".tif", "TIFF"}, {".tiff", "TIFF"}, {".qoi", "QOI"},
    };
    // Only the end of the path counts, in any case, so "Cells.JPG" is refused as JPEG. A name with
    // another ending, or with none, such as "-", passes.
    for (const Extension& extension : kUnwritten) {
        if (endsWithIgnoringCase(sheetPath, extension.end))
            return unwrittenSheetFormat(sheetPath, extension.format);
    }
    // An empty string means no error, here and in readSheetOptions, so callers test the answer
    // with empty().
    return {};
}

// What SHEET's name and --colours ask of the sheet, both checked against
// what cellunpack can write.
std::string readSheetOptions(const CommandLine& line, UnpackOptions& options) {
    // options.sheetPath must be set before this call, since both checks read it. The format comes
    // first, so a .gif name is what gets reported even when the colours are wrong too.
    if (std::string error = unwrittenFormatError(options.sheetPath); !error.empty()) return error;
    // Without --colours the pointer is null and options.key keeps the default key.
    if (const std::string* colours = optionValue(line, UnpackOption::Colours))
        return parseColours(*colours, options.sheetPath, options.key);
    return {};
}

// Called only when the count is 0 or above 3, so operands[3], the first one after PACKED, SHEET
// and COLUMNS, exists whenever the list is not empty.
std::string pathCountError(const std::vector<std::string>& operands) {
    if (operands.empty()) return missingPacked();
    return unexpectedAfterColumns(operands[3]);
}

std::string blankCountError(const std::vector<std::string>& operands) {
    static constexpr const char* kNames[] = {"COUNT", "WIDTH", "HEIGHT", "SHEET"};
    // The number of operands given is the index of the first one missing: after two, COUNT and
    // WIDTH, kNames[2] names HEIGHT.
    if (operands.size() < 4) return blankMissing(kNames[operands.size()]);
    // parseBlank calls this only for fewer than 4 operands or more than 5, so at least 6 are left
    // here and operands[5], the first after COLUMNS, exists.
    return unexpectedAfterBlank(operands[5]);
}

// Takes over the options read so far, --quiet among them, and fills in the rest for an empty
// sheet. packedPath stays empty and hasSheet stays true.
ParsedUnpackCommand parseBlank(const CommandLine& line, UnpackOptions options) {
    const std::vector<std::string>& operands = line.operands;
    if (operands.size() < 4 || operands.size() > 5) return usageError(blankCountError(operands));
    static constexpr const char* kNames[] = {"COUNT", "WIDTH", "HEIGHT"};
    // The pointers lead into the local options, in the order of kNames and of the operands, so
    // options must not be moved from until the loop has filled them.
    std::int32_t* fields[] = {&options.count, &options.width, &options.height};
    for (std::size_t k = 0; k < 3; ++k) {
        // With the limits 1 and 255, both 0 and 256 are turned down; the first bad field is the
        // one reported.
        if (!parseWholeNumber(operands[k], 1, kBlankLimit, *fields[k]))
            return usageError(blankFieldNotANumber(kNames[k], operands[k]));
    }
    options.blank = true;
    options.sheetPath = operands[3];
    if (std::string error = readSheetOptions(line, options); !error.empty())
        return usageError(error);
    // Set from the number of operands, not from the text, so an empty argument still counts as a
    // COLUMNS that was given.
    options.hasColumns = operands.size() == 5;
    if (options.hasColumns) options.columnsText = operands[4];
    ParsedUnpackCommand parsed;
    parsed.command = UnpackCommand::Unpack;
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace

std::string unpackHelpText() {
    // The std::string at the front makes each + a string join, which two plain literals would not
    // allow. The 255 written out in the text has to follow kBlankLimit by hand. The text ends
    // without a newline because printHelp ends the line itself.
    return std::string(kUnpackUsage) +
           "\n"
           "       cellunpack --help | -h | --version\n"
           "\n"
           "Reads the packed cell file PACKED, prints every cell's box and preview\n"
           "rows as cellpack's report does, and writes SHEET, a cell sheet in the\n"
           "default colours (or those of --colours) that cellpack packs back into\n"
           "the same file, its grid lines drawn in a guide colour. The grid has\n"
           "COLUMNS cell columns, which must divide the cell count; by default the\n"
           "sheet is as square as the count allows. SHEET is written as a PNG when\n"
           "its name ends in .png, else as a BMP. PACKED and SHEET must be\n"
           "different files.\n"
           "\n"
           "With PACKED alone, prints the cell count and the largest height and\n"
           "width as cellpack's report does, then every cell's box and preview rows,\n"
           "and writes nothing.\n"
           "\n"
           "With --blank, writes an empty sheet to draw on instead: COUNT cells (1 to\n"
           "255) of WIDTH x HEIGHT pixels inside (1 to 255 each), the grid marked,\n"
           "its lines drawn in the guide colour, and the key in the default colours.\n"
           "\n"
           "Options:\n" +
           optionHelp(kUnpackOptions, kHelpColumn) +
           "\n"
           "A PACKED of - reads standard input; a SHEET of - writes the sheet to\n"
           "standard output, and the cell listing then goes to standard error.\n"
           "Options may stand before or after the other arguments; -- ends them, so a\n"
           "path that starts with - is given after -- or as ./-name.\n"
           "\n"
           "Exit status:\n"
           "  0  the sheet was written, or PACKED alone was read\n"
           "  1  PACKED could not be read or is not a packed cell file, SHEET could\n"
           "     not be written, or memory ran out\n"
           "  2  wrong command line, or a COLUMNS that does not divide the cell count";
}

ParsedUnpackCommand parseUnpackCommand(std::span<const char* const> args) {
    Result<CommandLine> parsedLine = parseCommandLine(args, kUnpackOptions);
    // A command line that the parser refuses is a usage error even if it also holds --help.
    if (!parsedLine) return usageError(parsedLine.error());
    const CommandLine& line = *parsedLine;

    ParsedUnpackCommand parsed;
    // Help and version are looked for before the operands are counted, so --help is answered with
    // no PACKED or with too many paths.
    if (hasOption(line, UnpackOption::Help)) {
        parsed.command = UnpackCommand::Help;
        return parsed;
    }
    if (hasOption(line, UnpackOption::Version)) {
        parsed.command = UnpackCommand::Version;
        return parsed;
    }
    UnpackOptions options;
    // Read before the branch, because parseBlank does not look for --quiet itself.
    options.quiet = hasOption(line, UnpackOption::Quiet);
    if (hasOption(line, UnpackOption::Blank)) return parseBlank(line, std::move(options));

    // A glob that matched more files than expected would otherwise write a
    // sheet over one of them: more than PACKED, SHEET and COLUMNS is refused.
    const std::vector<std::string>& operands = line.operands;
    if (operands.empty() || operands.size() > 3) return usageError(pathCountError(operands));
    options.packedPath = operands[0];
    if (operands.size() == 1) {
        // A look into PACKED: no sheet to draw, so no colours to draw it in.
        if (hasOption(line, UnpackOption::Colours)) return usageError(coloursNeedSheet());
        options.hasSheet = false;
        parsed.command = UnpackCommand::Unpack;
        parsed.options = std::move(options);
        return parsed;
    }
    options.sheetPath = operands[1];
    if (std::string error = readSheetOptions(line, options); !error.empty())
        return usageError(error);
    options.hasColumns = operands.size() == 3;
    if (options.hasColumns) options.columnsText = operands[2];
    parsed.command = UnpackCommand::Unpack;
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace cellpack
