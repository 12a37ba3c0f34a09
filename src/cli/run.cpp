// SPDX-License-Identifier: MIT
#include "cli/run.h"

#include <string>
#include <vector>

#include "cli/distinct_files.h"
#include "cli/image_guard.h"
#include "cli/names_file.h"
#include "cli/pack_outputs.h"
#include "decode/load_sheet.h"
#include "encode/outputs.h"
#include "encode/packed/pack_sheet.h"
#include "platform/console_output.h"
#include "platform/file_probe.h"
#include "report/report.h"
#include "report/sheet_warnings.h"

namespace cellpack {
namespace {

bool writesToStandardOutput(const StreamPath& output) {
    return output.isStream() || platform::sameFile(platform::identifyPath(output.c_str()),
                                                   platform::identifyStandardStream(1));
}

// The decoder's warnings or the sheet's; answers how many.
template <typename Kinds>
std::int32_t printWarnings(Console& errors, const StreamPath& sheet,
                           const std::vector<Kinds>& warnings) {
    for (const Kinds& warning : warnings) printWarning(errors, sheet, warning);
    return static_cast<std::int32_t>(warnings.size());
}

// The names of --names, none without it.
Result<std::vector<CellName>> namesOf(const PackOptions& options) {
    if (options.namesPath.empty()) return std::vector<CellName>{};
    return readNamesFile(options.namesPath);
}

// With --names, one name for each cell of the packed sheet.
Status namesFit(const PackOptions& options, const std::vector<CellName>& names,
                const PackedSheet& sheet) {
    if (options.namesPath.empty()) return {};
    return checkCellNameCount(names, options.namesPath, sheet.bytes()[1]);
}

}  // namespace

namespace {

// The legend under the picture: the grid's counts, then every warning's
// words (without the tool's name).
std::vector<std::string> legendOf(const StreamPath& sheet, const PackedSheet& packed,
                                  const std::vector<DecoderWarning>& decoderNotes) {
    const SheetGrid& grid = packed.model.grid;
    std::vector<std::string> legend;
    legend.push_back(sheet.shown() + ": " + std::to_string(grid.columns) + " columns, " +
                     std::to_string(grid.rows) + " rows, " + std::to_string(grid.cells) +
                     " cells, largest cell " + std::to_string(grid.maxWidth) + " x " +
                     std::to_string(grid.maxHeight));
    std::string words;
    Console console = Console::toString(&words);
    const auto add = [&](const auto& warning) {
        putWarning(console, sheet, warning);
        console.endLine();
    };
    for (const DecoderWarning& warning : decoderNotes) add(warning);
    for (const SheetWarning& warning : packed.warnings) add(warning);
    if (!packed.packed()) console.put("cannot pack: ").put(packed.refusal).endLine();
    for (std::size_t start = 0; start < words.size();) {
        const std::size_t end = words.find('\n', start);
        legend.push_back(words.substr(start, end - start));
        start = end + 1;
    }
    return legend;
}

// Delivers `outputs` at once; a failure is one line naming the file.
int deliver(std::span<OutputFile> outputs, Console& errors) {
    if (Status delivered = deliverOutputs(outputs); !delivered) {
        errors.put("cellpack: ").put(delivered.error()).endLine();
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int runCellpack(const PackOptions& options, Console& report, Console& errors) {
    const StreamPath sheetPath = StreamPath::input(options.sheetPath);
    std::vector<OutputFile> outputs = plannedOutputs(options);
    const StreamPath& outputPath = outputs.front().path;
    const RunInput input{"SHEET", sheetPath, "packing would overwrite the sheet"};
    if (Status distinct = checkDistinctFiles(input, outputs); !distinct) {
        errors.put("cellpack: ").put(distinct.error()).endLine();
        return kExitFailure;
    }
    if (Status replaceable = refuseToReplaceImages(outputs); !replaceable) {
        errors.put("cellpack: ").put(replaceable.error()).endLine();
        return kExitFailure;
    }
    // Binary data would only scramble a terminal; C source is text.
    if (options.format == OutputFormat::Binary && outputPath.isStream() &&
        platform::isTerminal(platform::kStandardOutput)) {
        errors.line(
            "cellpack: not writing the packed file to a terminal: redirect standard output to a "
            "file or pipe it into a program");
        return kExitFailure;
    }
    // A names file that cannot serve is found before the report starts.
    const Result<std::vector<CellName>> cellNames = namesOf(options);
    if (!cellNames) {
        errors.put("cellpack: ").put(cellNames.error()).endLine();
        return kExitFailure;
    }

    // With the packed data on standard output the report must not mix into
    // it, so it goes to standard error instead. OUT may also reach standard
    // output by another name (/dev/stdout, or the pipe it is connected to).
    Console discarded = Console::discard();
    Console& out = options.quiet ? discarded : writesToStandardOutput(outputPath) ? errors : report;
    ConsoleReport progress(out);
    progress.runStarted(options.sheetPath, outputPath.text());

    const Result<DecodedSheet> loaded = loadSheet(sheetPath);
    if (!loaded) {
        errors.put("cellpack: cannot load sheet ").put(sheetPath.shown());
        errors.put(": ").put(loaded.error()).endLine();
        return kExitFailure;
    }
    const std::vector<DecoderWarning>& decoderNotes = loaded->warnings;
    std::int32_t warnings = printWarnings(errors, sheetPath, decoderNotes);

    const PackedSheet sheet = packSheet(loaded->bitmap, progress);
    warnings += printWarnings(errors, sheetPath, sheet.warnings);

    // The picture is the way to see what is wrong, so it is written
    // whenever the sheet could be read, also when nothing else is.
    OutputFile* picture = annotationOf(outputs);
    if (picture != nullptr) {
        Status drawn = writeAnnotation(options, loaded->bitmap, sheet,
                                       legendOf(sheetPath, sheet, decoderNotes), *picture);
        if (!drawn) {
            errors.put("cellpack: cannot draw ").put(picture->path.shown()).put(": ");
            errors.put(drawn.error()).endLine();
            return kExitFailure;
        }
    }
    const bool refused = !sheet.packed();
    const bool strictFailure = options.strict && warnings > 0;
    if (refused || strictFailure) {
        // Only the picture: OUT and the header stay as they were.
        if (picture != nullptr) deliver(std::span(picture, 1), errors);
        if (refused) {
            errors.put("cellpack: cannot pack ").put(sheetPath.shown());
            errors.put(": ").put(sheet.refusal).endLine();
        } else if (!options.hasOutput) {
            errors.line("cellpack: --strict makes every warning a failure");
        } else {
            errors.put("cellpack: not writing ").put(outputPath.shown());
            errors.put(": --strict makes every warning a failure").endLine();
        }
        return kExitFailure;
    }
    if (Status fits = namesFit(options, *cellNames, sheet); !fits) {
        errors.put("cellpack: ").put(fits.error()).endLine();
        return kExitFailure;
    }
    writeOutputs(options, sheet, *cellNames, outputs);
    return deliver(outputs, errors);
}

int runPackCommand(std::span<const char* const> args, Console& report, Console& errors) {
    const ParsedPackCommand parsed = parsePackCommand(args);
    switch (parsed.command) {
        case PackCommand::Help:
            return printHelp(report, errors, "cellpack", packHelpText());
        case PackCommand::Version:
            return printVersion(report, errors, "cellpack");
        case PackCommand::Usage:
            return printUsageError(errors, "cellpack", parsed.usageError, kPackUsage);
        case PackCommand::Pack:
            break;
    }
    return runCellpack(parsed.options, report, errors);
}

}  // namespace cellpack
