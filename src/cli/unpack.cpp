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
#include "report/output_words.h"
#include "report/report.h"
#include "report/run_messages.h"
#include "unpack/rebuilt_drawing.h"
#include "unpack/rebuilt_model.h"

namespace cellpack {
namespace {

// Reads the whole stream, but never more than one byte past the largest
// packed cell file, so a huge input is never held in memory.
Result<std::vector<std::uint8_t>> readPackedStream(std::FILE* file) {
    // The buffer is one byte larger than the largest file so that a longer input shows: it comes
    // back with more than CELLFILE_MAX_SIZE bytes, and openPackedFile calls it too long. With a
    // buffer of exactly the maximum, an input cut off there would look like one that just fits.
    std::vector<std::uint8_t> bytes(CELLFILE_MAX_SIZE + 1);
    const Result<std::size_t> got = platform::readFrom(file, bytes);
    if (!got) return fail(got.error());
    // Drops the unread zeros at the end, because the vector's size is what openPackedFile takes
    // for the length of the file.
    bytes.resize(*got);
    return bytes;
}

// PACKED, or standard input for "-".
Result<std::vector<std::uint8_t>> readPackedFile(const StreamPath& path) {
    // The bytes must arrive unchanged. In text mode Windows would turn CR LF pairs into LF and
    // stop at a byte 0x1A, both of which can occur in packed data.
    if (path.isStream()) return readPackedStream(platform::binaryStandardInput());
    const Result<platform::OpenFile> file = platform::openForReading(path.c_str());
    if (!file) return fail(file.error());
    return readPackedStream(file->get());
}

// COLUMNS: a plain decimal number of at most nine digits, at least 1.
bool parseColumns(const std::string& text, std::int32_t& columns) {
    // Nine nines still fit a std::int32_t, whose largest value is 2147483647; ten digits might
    // not.
    return parseWholeNumber(text, 1, 999999999, columns);
}

int usageError(Console& errors, std::string_view problem) {
    return printUsageError(errors, Tool::Cellunpack, problem, kUnpackUsage);
}

// What a failed step ends the run with: its line, and exit status 1.
int failed(Console& errors, std::string_view words) {
    printFailure(errors, Tool::Cellunpack, words);
    return kExitFailure;
}

// A packed cell file read whole and validated; `file` reads `bytes`.
struct PackedInput {
    // `file` refers to this buffer, so the two travel together. Moving the vector keeps its
    // storage in place; copying a PackedInput would leave the copy's `file` on the first one's
    // bytes, and resizing the vector after cellFileOpen could leave it on freed memory.
    std::vector<std::uint8_t> bytes;
    CellFile file{};
};

// Reads and validates PACKED, or says in a message line why it cannot.
Result<PackedInput> openPackedFile(const StreamPath& packedPath) {
    PackedInput input;
    Result<std::vector<std::uint8_t>> read = readPackedFile(packedPath);
    if (!read) return fail(cannotReadPacked(packedPath, read.error()));
    input.bytes = std::move(read).value();
    const bool tooLarge = input.bytes.size() > CELLFILE_MAX_SIZE;
    if (!tooLarge &&
        cellFileOpen(&input.file, input.bytes.data(), input.bytes.size()) == CELLFILE_OK)
        return input;
    // A sheet given where the packed file belongs: say which way round.
    if (const SheetFormat* format = imageFormatOf(input.bytes))
        return fail(imageNotPacked(packedPath, format->withArticle));
    if (tooLarge) return fail(notPacked(packedPath, packedTooLarge(CELLFILE_MAX_SIZE)));
    char reason[256];
    cellFileDescribeError(&input.file, reason, sizeof reason);
    return fail(notPacked(packedPath, reason));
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
        printToolWarning(errors, Tool::Cellunpack,
                         maxSizeDropped(packedPath, file.maxWidth, file.maxHeight));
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
        printToolWarning(errors, Tool::Cellunpack,
                         paddingCodesDropped(packedPath, paddedRecords, firstPadded));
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
Status writeSheet(OutputFile& output, const SheetModel& model, const CellFile& file) {
    Result<std::vector<std::uint8_t>> drawn = drawSheetFor(output.path, model, file);
    if (!drawn) return fail(cannotWriteSheet(output.path, drawn.error()));
    output.hold(std::move(drawn).value());
    return deliverOutputs(std::span(&output, 1), shownInFailure);
}

// PACKED alone: its header's counts as cellpack's report gives them, then
// every cell's block, and nothing written. The listing is all the run
// gives, so a failure to print it fails the run.
int listPackedFile(const UnpackOptions& options, Console& report, Console& errors) {
    const Result<PackedInput> opened = openPackedFile(StreamPath::input(options.packedPath));
    if (!opened) return failed(errors, opened.error());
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
    return finishPrintout(report, errors, Tool::Cellunpack);
}

// The command line's mistakes that show before anything is read: a PNG
// SHEET in a build without PNG, a COLUMNS that is no number. Gives COLUMNS
// (0 when not given).
Result<std::int32_t> checkSheetRequest(const UnpackOptions& options) {
    if (namesPng(options.sheetPath.c_str()) && !pngBuiltIn())
        return fail(withoutPngSupport(options.sheetPath));
    std::int32_t columns = 0;
    if (options.hasColumns && !parseColumns(options.columnsText, columns))
        return fail(columnsNotANumber(options.columnsText));
    return columns;
}

// SHEET refused before PACKED is read: to a terminal, over PACKED, or over
// a file that is not a sheet.
Status checkSheetOutput(const UnpackOptions& options, const StreamPath& packedPath,
                        const OutputFile& sheet) {
    if (sheet.path.isStream() && platform::isTerminal(platform::kStandardOutput))
        return fail(notToTerminal(OutputContent::Sheet));
    if (!options.blank) {
        if (Status distinct =
                checkDistinctFiles({Tool::Cellunpack, packedPath}, std::span(&sheet, 1));
            !distinct)
            return distinct;
    }
    return refuseToReplaceNonSheet(sheet);
}

// The sheet's cell columns: COLUMNS, which must divide the cell count, or
// by default as square as the count allows; none for a file without cells,
// whose header alone decides the grid.
Result<std::int32_t> gridColumns(const UnpackOptions& options, std::int32_t columns,
                                 const CellFile& file, const StreamPath& packedPath) {
    if (file.cellCount == 0) return 0;
    if (!options.hasColumns) return defaultColumns(file.cellCount);
    if (file.cellCount % columns == 0) return columns;
    if (!options.blank) return fail(columnsDoNotDivide(columns, file.cellCount, packedPath));
    return fail(blankColumnsDoNotDivide(columns, file.cellCount, kBlankLimit));
}

}  // namespace

// Asked both by the check for PNG support and by drawSheetFor, so the two agree on which names
// mean PNG. parseColours makes the same test on its own for transparent colours and has to change
// along with it.
bool namesPng(const char* path) {
    return endsWithIgnoringCase(path, ".png");
}

int runCellunpack(const UnpackOptions& options, Console& report, Console& errors) {
    if (!options.hasSheet) return listPackedFile(options, report, errors);
    const Result<std::int32_t> columnsGiven = checkSheetRequest(options);
    if (!columnsGiven) return usageError(errors, columnsGiven.error());
    const StreamPath packedPath = StreamPath::input(options.packedPath);
    OutputFile sheet = plannedOutput(OutputRole::Sheet, options.sheetPath, OutputContent::Sheet);
    if (Status checked = checkSheetOutput(options, packedPath, sheet); !checked)
        return failed(errors, checked.error());

    const Result<PackedInput> opened =
        options.blank ? Result<PackedInput>(blankPackedFile(options)) : openPackedFile(packedPath);
    if (!opened) return failed(errors, opened.error());
    const CellFile& file = opened->file;
    const Result<std::int32_t> columns = gridColumns(options, *columnsGiven, file, packedPath);
    if (!columns) return usageError(errors, columns.error());

    const SheetPlan plan = planSheet(file, *columns);
    const SheetModel model = rebuiltModel(file, plan, options.key);
    // With the sheet on standard output the listing must not mix into it.
    if (!options.quiet && !options.blank) {
        ConsoleReport listing(sheet.path.isStream() ? errors : report);
        reportPackedCells(file, model, listing);
    }
    if (!options.blank) warnAboutLosses(file, plan, packedPath, errors);
    // The listing is complete: it goes out before the sheet is written.
    report.flush();
    if (Status written = writeSheet(sheet, model, file); !written)
        return failed(errors, written.error());
    return kExitSuccess;
}

// Fills in the options and hands over to the overload above; quiet, blank and the key keep their
// defaults. Both paths must be non-null, because a std::string is assigned from each.
int runCellunpack(const char* packedPath, const char* sheetPath, const char* columnsText,
                  Console& report, Console& errors) {
    UnpackOptions options;
    options.packedPath = packedPath;
    options.sheetPath = sheetPath;
    options.hasColumns = columnsText != nullptr;
    // Guarded because assigning a null pointer to a std::string is undefined.
    if (options.hasColumns) options.columnsText = columnsText;
    return runCellunpack(options, report, errors);
}

int runUnpackCommand(std::span<const char* const> args, Console& report, Console& errors) {
    const ParsedUnpackCommand parsed = parseUnpackCommand(args);
    switch (parsed.command) {
        case UnpackCommand::Help:
            return printHelp(report, errors, Tool::Cellunpack, unpackHelpText());
        case UnpackCommand::Version:
            return printVersion(report, errors, Tool::Cellunpack);
        case UnpackCommand::Usage:
            return printUsageError(errors, Tool::Cellunpack, parsed.usageError, kUnpackUsage);
        case UnpackCommand::Unpack:
            break;
    }
    return runCellunpack(parsed.options, report, errors);
}

}  // namespace cellpack
