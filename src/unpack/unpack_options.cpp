/*
 * Turns the arguments of cellunpack into a ParsedUnpackCommand without opening a file. The shared
 * command line parser first splits options from operands. Help and version are then answered
 * before operands are counted, and what remains is read either as paths or as the numbers of a
 * blank sheet. Failures on either path come back as a Usage command with one message, so a caller
 * looks at the command before it uses the options.
 */
#include "unpack/unpack_options.h"

#include <array>
#include <cstddef>

#include "run/command_line.h"

namespace cellpack {
namespace {

// The long names are the keys that parseUnpackCommand passes to hasOption, so a renamed entry must
// be renamed there and in the help text too. A 0 marks an option with no short letter.
constexpr std::array kUnpackOptions = {
    KnownOption{'h', "help", false},
    KnownOption{0, "version", false},
    KnownOption{'q', "quiet", false},
    KnownOption{0, "blank", false},
};

// Every field of a packed cell file is one byte, and a cell count or a cell
// interior of 0 would give no sheet to draw on.
constexpr std::int32_t kBlankLimit = 255;

// The options stay at their defaults, so values that parseBlank had already stored before a
// failure don't reach the caller.
ParsedUnpackCommand usageError(std::string error) {
    ParsedUnpackCommand parsed;
    parsed.command = UnpackCommand::Usage;
    parsed.usageError = std::move(error);
    return parsed;
}

// A plain decimal number from 1 to 255.
bool parseBlankValue(const std::string& text, std::int32_t& value) {
    // Three digits at most keep the sum below at 999 or less, so it cannot overflow however long
    // the argument is. Leading zeros pass: "007" gives 7.
    if (text.empty() || text.size() > 3) return false;
    std::int32_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    // Stored even when the range check then fails, as with 300; the caller must not use the value
    // after a false result.
    value = number;
    return number >= 1 && number <= kBlankLimit;
}

// Called only for fewer than 2 or more than 3 operands, which is what makes operands[3], the first
// one too many, a valid index.
std::string pathCountError(const std::vector<std::string>& operands) {
    if (operands.empty()) return "missing PACKED and SHEET";
    if (operands.size() == 1) return "missing SHEET after PACKED";
    return "unexpected argument '" + operands[3] + "' after PACKED, SHEET and COLUMNS";
}

std::string blankCountError(const std::vector<std::string>& operands) {
    static constexpr const char* kNames[] = {"COUNT", "WIDTH", "HEIGHT", "SHEET"};
    // The operand count is also the index of the first missing name: with "12 8" given, kNames[2]
    // reports HEIGHT. The branch after it relies on the caller passing at least 6 operands.
    if (operands.size() < 4) return std::string("--blank is missing ") + kNames[operands.size()];
    return "unexpected argument '" + operands[5] +
           "' after --blank COUNT WIDTH HEIGHT SHEET COLUMNS";
}

ParsedUnpackCommand parseBlank(const CommandLine& line, UnpackOptions options) {
    const std::vector<std::string>& operands = line.operands;
    if (operands.size() < 4 || operands.size() > 5) return usageError(blankCountError(operands));
    static constexpr const char* kNames[] = {"COUNT", "WIDTH", "HEIGHT"};
    std::int32_t* fields[] = {&options.count, &options.width, &options.height};
    // Stops at the first bad number. For "12 8 300 s.bmp" the count becomes 12 and the width 8,
    // then 300 fails the range and the message names HEIGHT.
    for (std::size_t k = 0; k < 3; ++k) {
        if (!parseBlankValue(operands[k], *fields[k]))
            return usageError(std::string(kNames[k]) +
                              " must be a whole number from 1 to 255, not '" + operands[k] + "'");
    }
    options.blank = true;
    options.sheetPath = operands[3];
    options.hasColumns = operands.size() == 5;
    if (options.hasColumns) options.columnsText = operands[4];
    ParsedUnpackCommand parsed;
    parsed.command = UnpackCommand::Unpack;
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace

// The limits and option letters written here repeat kBlankLimit and kUnpackOptions and have to be
// changed together with them.
const char* const kUnpackHelpText =
    "usage: cellunpack [OPTIONS] PACKED SHEET [COLUMNS]\n"
    "       cellunpack [OPTIONS] --blank COUNT WIDTH HEIGHT SHEET [COLUMNS]\n"
    "       cellunpack --help | -h | --version\n"
    "\n"
    "Reads the packed cell file PACKED, prints every cell's box and preview\n"
    "rows as cellpack's report does, and writes SHEET, a cell sheet in the\n"
    "default colours that cellpack packs back into the same file. The grid has\n"
    "COLUMNS cell columns, which must divide the cell count; by default the\n"
    "sheet is as square as the count allows. SHEET is written as a PNG when\n"
    "its name ends in .png, else as a BMP. PACKED and SHEET must be\n"
    "different files.\n"
    "\n"
    "With --blank, writes an empty sheet to draw on instead: COUNT cells (1 to\n"
    "255) of WIDTH x HEIGHT pixels inside (1 to 255 each), the grid marked and\n"
    "the key in the default colours.\n"
    "\n"
    "Options:\n"
    "  -q, --quiet  print no cell listing; warnings and failures still go to\n"
    "               standard error\n"
    "      --blank  write an empty sheet of COUNT cells of WIDTH x HEIGHT\n"
    "  -h, --help   print this help\n"
    "      --version\n"
    "               print the version and the image formats written\n"
    "\n"
    "A PACKED of - reads standard input; a SHEET of - writes the sheet to\n"
    "standard output, and the cell listing then goes to standard error.\n"
    "Options may stand before or after the other arguments; -- ends them, so a\n"
    "path that starts with - is given after -- or as ./-name.\n"
    "\n"
    "Exit status:\n"
    "  0  the sheet was written\n"
    "  1  PACKED could not be read or is not a packed cell file, SHEET could\n"
    "     not be written, or memory ran out\n"
    "  2  wrong command line, or a COLUMNS that does not divide the cell count";

ParsedUnpackCommand parseUnpackCommand(std::span<const char* const> args) {
    CommandLine line = parseCommandLine(args, kUnpackOptions);
    // Comes before the help check, so a command line that fails to parse is a usage error even
    // when it also holds --help.
    if (!line.ok()) return usageError(std::move(line.error));

    ParsedUnpackCommand parsed;
    if (hasOption(line, "help")) {
        parsed.command = UnpackCommand::Help;
        return parsed;
    }
    if (hasOption(line, "version")) {
        parsed.command = UnpackCommand::Version;
        return parsed;
    }
    UnpackOptions options;
    options.quiet = hasOption(line, "quiet");
    if (hasOption(line, "blank")) return parseBlank(line, std::move(options));

    // A glob that matched more files than expected would otherwise write a
    // sheet over one of them: more than PACKED, SHEET and COLUMNS is refused.
    const std::vector<std::string>& operands = line.operands;
    if (operands.size() < 2 || operands.size() > 3) return usageError(pathCountError(operands));
    options.packedPath = operands[0];
    options.sheetPath = operands[1];
    // Kept as a flag beside the text, so an empty COLUMNS argument still counts as given. The text
    // is not checked here: whether it divides the cell count depends on PACKED, which has not been
    // read yet.
    options.hasColumns = operands.size() == 3;
    if (options.hasColumns) options.columnsText = operands[2];
    parsed.command = UnpackCommand::Unpack;
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace cellpack
