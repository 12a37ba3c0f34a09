// SPDX-License-Identifier: MIT
#include "cli/unpack.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "cellpack/cellfile.h"
#include "cli/command_line.h"
#include "cli/distinct_files.h"
#include "cli/image_guard.h"
#include "cli/usage.h"
#include "decode/load_sheet.h"
#include "encode/outputs.h"
#include "encode/packed/packfile.h"
#include "platform/console_output.h"
#include "platform/file_probe.h"
#include "report/report.h"
#include "unpack/rebuilt_drawing.h"
#include "unpack/rebuilt_model.h"

namespace cellpack {
namespace {

// Reads the whole stream, but never more than one byte past the largest
// packed cell file, so a huge input is never held in memory.
Result<std::vector<std::uint8_t>> readPackedStream(std::FILE* file) {
    std::vector<std::uint8_t> bytes(CELLFILE_MAX_SIZE + 1);
    const Result<std::size_t> got = platform::readFrom(file, bytes);
    if (!got) return fail(got.error());
    bytes.resize(*got);
    return bytes;
}

// PACKED, or standard input for "-".
Result<std::vector<std::uint8_t>> readPackedFile(const StreamPath& path) {
    if (path.isStream()) return readPackedStream(platform::binaryStandardInput());
    const Result<platform::OpenFile> file = platform::openForReading(path.c_str());
    if (!file) return fail(file.error());
    return readPackedStream(file->get());
}

// COLUMNS: a plain decimal number of at most nine digits, at least 1.
bool parseColumns(const std::string& text, std::int32_t& columns) {
    return parseWholeNumber(text, 1, 999999999, columns);
}

int usageError(Console& errors, const std::string& problem) {
    return printUsageError(errors, "cellunpack", problem, kUnpackUsage);
}

// A packed cell file read whole and validated; `file` reads `bytes`.
struct PackedInput {
    std::vector<std::uint8_t> bytes;
    CellFile file{};
};

// Reads and validates PACKED, or says in a message line why it cannot.
Result<PackedInput> openPackedFile(const StreamPath& packedPath) {
    PackedInput input;
    Result<std::vector<std::uint8_t>> read = readPackedFile(packedPath);
    if (!read) return fail("cannot read " + packedPath.shown() + ": " + read.error());
    input.bytes = std::move(read).value();
    const bool tooLarge = input.bytes.size() > CELLFILE_MAX_SIZE;
    if (!tooLarge &&
        cellFileOpen(&input.file, input.bytes.data(), input.bytes.size()) == CELLFILE_OK)
        return input;
    // A sheet given where the packed file belongs: say which way round.
    if (const SheetFormat* format = imageFormatOf(input.bytes))
        return fail(packedPath.shown() + " is " + std::string(format->withArticle) +
                    " image, not a packed cell file: to pack a sheet, run cellpack");
    std::string message = packedPath.shown() + " is not a packed cell file: ";
    if (tooLarge) {
        message += "it is longer than " + std::to_string(CELLFILE_MAX_SIZE) +
                   " bytes, the most a packed cell file can hold";
    } else {
        char reason[256];
        cellFileDescribeError(&input.file, reason, sizeof reason);
        message += reason;
    }
    return fail(std::move(message));
}

// For a blank sheet whose COUNT is not a multiple of COLUMNS: the counts
// nearest to it, below and above, that are, as far as --blank allows them.
std::string blankCountsThatFit(std::int32_t count, std::int32_t columns) {
    const std::int64_t below = count - count % columns;
    const std::int64_t above = below + columns;
    std::string counts;
    if (below >= 1) counts = std::to_string(below);
    if (above <= kBlankLimit) counts += (counts.empty() ? "" : " or ") + std::to_string(above);
    const std::string columnsText = std::to_string(columns) + " columns";
    if (counts.empty())
        return "; no blank sheet of 1 to " + std::to_string(kBlankLimit) + " cells fills " +
               columnsText;
    return "; " + counts + " cells fill " + columnsText;
}

// The packed cell file of an empty sheet: the header and one empty record
// per cell. The blank sheet is drawn from it like any unpacked file.
PackedInput blankPackedFile(const UnpackOptions& options) {
    PackedInput input;
    input.bytes = emptyCellFile(options.count, options.width, options.height);
    cellFileOpen(&input.file, input.bytes.data(), input.bytes.size());
    return input;
}

void warnAboutLosses(const CellFile& file, const SheetPlan& plan, const StreamPath& packedPath,
                     Console& errors) {
    if (plan.dropsMaxHeight) {
        errors.put("cellunpack: warning: ").put(packedPath.shown());
        errors.put(" has no cells but maxWidth ");
        errors.put(file.maxWidth).put(" and maxHeight ").put(file.maxHeight);
        errors.put("; a sheet without cells has no cell column or no cell row, so the ");
        errors.put("rebuilt sheet keeps maxWidth and packs with maxHeight 0").endLine();
    }
    std::int32_t paddedRecords = 0;
    std::int32_t firstPadded = -1;
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        if (!hasPaddingCodes(record)) continue;
        if (paddedRecords++ == 0) firstPadded = record.index;
    }
    if (paddedRecords > 0) {
        errors.put("cellunpack: warning: ").put(paddedRecords);
        errors.put(paddedRecords == 1 ? " record" : " records").put(" of ");
        errors.put(packedPath.shown());
        errors.put(" (the first is record ").put(firstPadded);
        errors.put(paddedRecords == 1 ? ") holds" : ") hold");
        errors.put(" codes other than 0 in padding positions; the rebuilt sheet will ");
        errors.put("pack with code 0 in the padding").endLine();
    }
}

// The sheet's bytes: a PNG when its name ends in .png, else a BMP.
Result<std::vector<std::uint8_t>> drawSheetFor(const StreamPath& sheetPath, const SheetModel& model,
                                               const CellFile& file) {
    if (namesPng(sheetPath.c_str())) return drawSheetPng(model, file);
    return drawSheet(model, file);
}

// The one place where the sheet is drawn and leaves the run, for unpacked
// and blank sheets alike.
int writeSheet(OutputFile& output, const SheetModel& model, const CellFile& file, Console& errors) {
    Result<std::vector<std::uint8_t>> drawn = drawSheetFor(output.path, model, file);
    if (!drawn) {
        errors.put("cellunpack: cannot write '").put(output.path.text()).put("': ");
        errors.put(drawn.error()).endLine();
        return kExitFailure;
    }
    output.hold(std::move(drawn).value());
    if (Status delivered = deliverOutputs(std::span(&output, 1)); !delivered) {
        errors.put("cellunpack: ").put(delivered.error()).endLine();
        return kExitFailure;
    }
    return kExitSuccess;
}

// PACKED alone: its header's counts as cellpack's report gives them, then
// every cell's block, and nothing written. The listing is all the run
// gives, so a failure to print it fails the run.
int listPackedFile(const UnpackOptions& options, Console& report, Console& errors) {
    const Result<PackedInput> opened = openPackedFile(StreamPath::input(options.packedPath));
    if (!opened) {
        errors.put("cellunpack: ").put(opened.error()).endLine();
        return kExitFailure;
    }
    if (options.quiet) return kExitSuccess;
    const CellFile& file = opened->file;
    ConsoleReport listing(report);
    SheetGrid header;
    header.cells = file.cellCount;
    header.maxWidth = file.maxWidth;
    header.maxHeight = file.maxHeight;
    listing.gridMeasured(header);
    const SheetPlan plan = planSheet(file, defaultColumns(file.cellCount));
    reportPackedCells(file, rebuiltModel(file, plan, options.key), listing);
    return finishPrintout(report, errors, "cellunpack");
}

}  // namespace

bool namesPng(const char* path) {
    return endsWithIgnoringCase(path, ".png");
}

int runCellunpack(const UnpackOptions& options, Console& report, Console& errors) {
    if (!options.hasSheet) return listPackedFile(options, report, errors);
    if (namesPng(options.sheetPath.c_str()) && !pngBuiltIn()) {
        return usageError(errors, "cannot write '" + options.sheetPath +
                                      "': this cellunpack was built without PNG support (name "
                                      "the sheet .bmp)");
    }
    std::int32_t columns = 0;
    if (options.hasColumns && !parseColumns(options.columnsText, columns)) {
        return usageError(errors, "COLUMNS must be a whole number of 1 or more, not '" +
                                      options.columnsText + "'");
    }
    const StreamPath packedPath = StreamPath::input(options.packedPath);
    OutputFile sheet = plannedOutput("SHEET", options.sheetPath, "sheet");
    if (sheet.path.isStream() && platform::isTerminal(platform::kStandardOutput)) {
        errors.line(
            "cellunpack: not writing the sheet to a terminal: redirect standard output to a "
            "file or pipe it into a program");
        return kExitFailure;
    }
    if (!options.blank) {
        const RunInput input{"PACKED", packedPath, "unpacking would overwrite the packed file"};
        if (Status distinct = checkDistinctFiles(input, std::span(&sheet, 1)); !distinct) {
            errors.put("cellunpack: ").put(distinct.error()).endLine();
            return kExitFailure;
        }
    }
    if (Status replaceable = refuseToReplaceNonSheet(sheet); !replaceable) {
        errors.put("cellunpack: ").put(replaceable.error()).endLine();
        return kExitFailure;
    }

    Result<PackedInput> opened =
        options.blank ? Result<PackedInput>(blankPackedFile(options)) : openPackedFile(packedPath);
    if (!opened) {
        errors.put("cellunpack: ").put(opened.error()).endLine();
        return kExitFailure;
    }
    const CellFile& file = opened->file;

    if (file.cellCount == 0) {
        columns = 0;  // the header alone decides the grid
    } else if (!options.hasColumns) {
        columns = defaultColumns(file.cellCount);
    } else if (file.cellCount % columns != 0) {
        const std::string counted = "COLUMNS " + std::to_string(columns) + " does not divide the " +
                                    std::to_string(file.cellCount) +
                                    (file.cellCount == 1 ? " cell" : " cells") + " of ";
        if (!options.blank) return usageError(errors, counted + packedPath.shown());
        return usageError(
            errors, counted + "the blank sheet" + blankCountsThatFit(file.cellCount, columns));
    }

    const SheetPlan plan = planSheet(file, columns);
    const SheetModel model = rebuiltModel(file, plan, options.key);
    // With the sheet on standard output the listing must not mix into it.
    if (!options.quiet && !options.blank) {
        ConsoleReport listing(sheet.path.isStream() ? errors : report);
        reportPackedCells(file, model, listing);
    }
    if (!options.blank) warnAboutLosses(file, plan, packedPath, errors);
    return writeSheet(sheet, model, file, errors);
}

int runCellunpack(const char* packedPath, const char* sheetPath, const char* columnsText,
                  Console& report, Console& errors) {
    UnpackOptions options;
    options.packedPath = packedPath;
    options.sheetPath = sheetPath;
    options.hasColumns = columnsText != nullptr;
    if (options.hasColumns) options.columnsText = columnsText;
    return runCellunpack(options, report, errors);
}

int runUnpackCommand(std::span<const char* const> args, Console& report, Console& errors) {
    const ParsedUnpackCommand parsed = parseUnpackCommand(args);
    switch (parsed.command) {
        case UnpackCommand::Help:
            return printHelp(report, errors, "cellunpack", unpackHelpText());
        case UnpackCommand::Version:
            return printVersion(report, errors, "cellunpack");
        case UnpackCommand::Usage:
            return printUsageError(errors, "cellunpack", parsed.usageError, kUnpackUsage);
        case UnpackCommand::Unpack:
            break;
    }
    return runCellunpack(parsed.options, report, errors);
}

}  // namespace cellpack
