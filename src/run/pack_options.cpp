/*
 * Turns cellpack's arguments into a command with its options, or into a usage error. The general
 * parser runs first and its error wins over everything else; then help and version are settled,
 * and only after them are the paths counted and the pack options filled in and checked against
 * each other. No file is opened here, so a wrong command line is found before any reading or
 * writing.
 */
#include "run/pack_options.h"

#include <array>

#include "output/c_source.h"
#include "run/command_line.h"

namespace cellpack {
namespace {

// A first field of 0 means that there is no short form, and the last says whether a value is
// needed. The long names are the keys that the lookups below use, so a renamed entry has to be
// renamed there too.
constexpr std::array kPackOptions = {
    KnownOption{'h', "help", false},  KnownOption{0, "version", false},
    KnownOption{'q', "quiet", false}, KnownOption{0, "strict", false},
    KnownOption{'f', "format", true}, KnownOption{0, "name", true},
    KnownOption{0, "header", true},
};

// Builds a fresh result, so options filled in before the mistake was found are dropped.
ParsedPackCommand usageError(std::string error) {
    ParsedPackCommand parsed;
    parsed.command = PackCommand::Usage;
    parsed.usageError = std::move(error);
    return parsed;
}

std::string pathCountError(std::size_t count) {
    if (count == 0) return "missing SHEET and OUT";
    if (count == 1) return "missing OUT after SHEET";
    // A glob that matched more files than expected would otherwise pack one
    // sheet over another: name the count so the slip is plain.
    return "expected 2 paths, SHEET and OUT, but got " + std::to_string(count);
}

// An array name that would not compile, and a header that has no file to
// go to, are mistakes of the command line, found before anything is read.
std::string checkCOptions(const CommandLine& line) {
    // Looks at the parsed line rather than at PackOptions, where an option given as empty and one
    // not given look alike: "--header=" is refused here, while a missing --header passes.
    if (const std::string* name = optionValue(line, "name")) {
        if (std::string error = checkCIdentifier(*name); !error.empty()) return error;
    }
    if (const std::string* header = optionValue(line, "header")) {
        if (header->empty()) return "--header needs a file name";
        if (*header == "-") return "--header needs a file name; standard output takes only OUT";
    }
    return {};
}

}  // namespace

const char* const kPackHelpText =
    "usage: cellpack [OPTIONS] SHEET OUT\n"
    "       cellpack --help | -h | --version\n"
    "\n"
    "Reads the cell sheet SHEET (BMP or PNG) and writes its packed cell file\n"
    "to OUT. The report of the grid and of every cell goes to standard output;\n"
    "warnings and failures go to standard error. OUT is replaced in one step\n"
    "once the whole file is ready; after a failure it is as it was. SHEET and\n"
    "OUT must be different files.\n"
    "\n"
    "Options:\n"
    "  -q, --quiet          print no report; warnings and failures still go\n"
    "                       to standard error\n"
    "      --strict         treat every warning as a failure: exit 1 and leave\n"
    "                       OUT untouched\n"
    "  -f, --format=FORMAT  bin (the packed cell file, the default) or c\n"
    "                       (C source holding the same bytes)\n"
    "      --name=IDENT     with --format=c: the C name of the array\n"
    "      --header=FILE.h  with --format=c: also write a header declaring it\n"
    "  -h, --help           print this help\n"
    "      --version        print the version and the image formats read\n"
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

ParsedPackCommand parsePackCommand(std::span<const char* const> args) {
    CommandLine line = parseCommandLine(args, kPackOptions);
    if (!line.ok()) return usageError(std::move(line.error));

    ParsedPackCommand parsed;
    // Help comes before version and before the path count, so "cellpack --help" needs no paths and
    // wins when both are given. An unknown option beside it is still a usage error.
    if (hasOption(line, "help")) {
        parsed.command = PackCommand::Help;
        return parsed;
    }
    if (hasOption(line, "version")) {
        parsed.command = PackCommand::Version;
        return parsed;
    }
    if (line.operands.size() != 2) return usageError(pathCountError(line.operands.size()));

    PackOptions& options = parsed.options;
    options.sheetPath = line.operands[0];
    options.outputPath = line.operands[1];
    options.quiet = hasOption(line, "quiet");
    options.strict = hasOption(line, "strict");
    // The last --format counts, so "-f c -f bin" packs binary. Without one, the default in
    // PackOptions stands.
    if (const std::string* format = optionValue(line, "format")) {
        if (*format == "bin") {
            options.format = OutputFormat::Binary;
        } else if (*format == "c") {
            options.format = OutputFormat::CSource;
        } else {
            return usageError("unknown format '" + *format + "' (bin or c)");
        }
    }
    if (const std::string* name = optionValue(line, "name")) options.name = *name;
    if (const std::string* header = optionValue(line, "header")) options.headerPath = *header;
    // Runs after the format is settled, so the order of options on the command line does not
    // matter. It also precedes the checks of the values: a bad --name without --format=c is
    // reported as a mismatch, not as a bad identifier.
    if (options.format != OutputFormat::CSource &&
        (!options.name.empty() || !options.headerPath.empty())) {
        return usageError("--name and --header go with --format=c");
    }
    if (std::string error = checkCOptions(line); !error.empty()) return usageError(error);
    parsed.command = PackCommand::Pack;
    return parsed;
}

}  // namespace cellpack
