// SPDX-License-Identifier: MIT
#include "cli/run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/distinct_files.h"
#include "cli/image_guard.h"
#include "cli/names_file.h"
#include "cli/pack_outputs.h"
#include "decode/load_sheet.h"
#include "encode/annotated/annotate.h"
#include "encode/annotated/warning_rings.h"
#include "encode/outputs.h"
#include "encode/packed/pack_sheet.h"
#include "platform/console_output.h"
#include "platform/file_probe.h"
#include "report/output_words.h"
#include "report/picture_legend.h"
#include "report/report.h"
#include "report/run_messages.h"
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

// Leaves out of `warnings` those of the kinds that --allow names: they are
// not printed, not counted for --strict and not ringed in the picture.
template <typename Kinds>
void dropAllowed(const PackOptions& options, std::vector<Kinds>& warnings) {
    if (options.allowed.empty()) return;
    std::erase_if(warnings, [&](const Kinds& warning) {
        return std::find(options.allowed.begin(), options.allowed.end(), warningKind(warning)) !=
               options.allowed.end();
    });
}

// The names of --names, none without it; refused when a name's macro
// would take one that the generated files use themselves.
Result<std::vector<CellName>> namesOf(const PackOptions& options) {
    if (options.namesPath.empty()) return std::vector<CellName>{};
    Result<std::vector<CellName>> names = readNamesFile(options.namesPath);
    if (!names) return names;
    if (Status beside = checkCellNamesBeside(*names, options.namesPath, cIdentifierOf(options));
        !beside)
        return fail(beside.error());
    if (!options.metricsPath.empty()) {
        if (Status beside = checkCellNamesBesideMetrics(*names, options.namesPath); !beside)
            return fail(beside.error());
    }
    return names;
}

// The metrics of --metrics, which a drawn sheet's run reads; none without
// it.
Result<std::optional<MetricsFile>> metricsOf(const PackOptions& options) {
    if (options.metricsPath.empty()) return std::optional<MetricsFile>{};
    Result<MetricsFile> read = readMetricsFile(options.metricsPath);
    if (!read) return fail(read.error());
    return std::optional<MetricsFile>(std::move(read).value());
}

// Passes the report's steps on, and holds the metrics of --metrics to the
// grid once it is measured: no more codes than cells, and the sheet's cell
// size. When they do not fit, the run fails once the sheet is packed, so
// the cells' lines are left out of the report, as they are for a grid that
// does not fit the format.
class MetricsGate final : public SheetProgress {
public:
    MetricsGate(SheetProgress& report, const std::string& label,
                const std::optional<MetricsFile>& metrics)
        : report_(report), label_(label), metrics_(metrics) {}

    void countingColumns() override { report_.countingColumns(); }
    void columnsCounted(std::int32_t columns) override { report_.columnsCounted(columns); }
    void countingRows() override { report_.countingRows(); }
    void rowsCounted(std::int32_t rows) override { report_.rowsCounted(rows); }
    void gridMeasured(const SheetGrid& grid) override {
        report_.gridMeasured(grid);
        if (metrics_)
            fit_ = checkMetricsFit(*metrics_, label_, grid.cells, grid.maxWidth, grid.maxHeight);
    }
    void cellStarted(std::int32_t number, const CellBox& box) override {
        if (fit_) report_.cellStarted(number, box);
    }
    char* previewRow(std::int32_t count) override {
        return fit_ ? report_.previewRow(count) : SheetProgress::previewRow(count);
    }
    void previewRowDone() override {
        if (fit_) report_.previewRowDone();
    }

    const Status& fit() const { return fit_; }

private:
    SheetProgress& report_;
    const std::string& label_;
    const std::optional<MetricsFile>& metrics_;
    Status fit_;
};

// With --names, one name for each cell of the packed sheet.
Status namesFit(const PackOptions& options, const std::vector<CellName>& names,
                const PackedSheet& sheet) {
    if (options.namesPath.empty()) return {};
    return checkCellNameCount(names, options.namesPath, sheet.model.grid.cells);
}

// Delivers `outputs` at once; a failure says which file.
Status deliver(std::span<OutputFile> outputs) {
    return deliverOutputs(outputs, shownInFailure);
}

// What a failed step ends the run with: its line, and exit status 1.
int failed(Console& errors, std::string_view words) {
    printFailure(errors, Tool::Cellpack, words);
    return kExitFailure;
}

// Everything about the outputs that can be refused before the sheet is
// read: two of them one file, or one of them the sheet; an image where the
// run would write something else; the packed file to a terminal (binary
// data would only scramble it; C source is text).
Status checkOutputs(const PackOptions& options, const StreamPath& sheetPath,
                    std::span<const OutputFile> outputs) {
    if (Status distinct = checkDistinctFiles({Tool::Cellpack, sheetPath}, outputs); !distinct)
        return distinct;
    if (Status replaceable = refuseToReplaceImages(outputs); !replaceable) return replaceable;
    if (options.format == OutputFormat::Binary && outputs.front().path.isStream() &&
        platform::isTerminal(platform::kStandardOutput))
        return fail(notToTerminal(OutputContent::PackedFile));
    return {};
}

// Where the report goes. With the packed data on standard output the
// report must not mix into it, so it goes to standard error instead. OUT
// may also reach standard output by another name (/dev/stdout, or the pipe
// it is connected to).
Console& reportConsole(const PackOptions& options, const StreamPath& outputPath, Console& report,
                       Console& errors, Console& discarded) {
    if (options.quiet) return discarded;
    return writesToStandardOutput(outputPath) ? errors : report;
}

Result<DecodedSheet> loadTheSheet(const StreamPath& sheetPath) {
    Result<DecodedSheet> loaded = loadSheet(sheetPath);
    if (!loaded) return fail(cannotLoadSheet(sheetPath, loaded.error()));
    return loaded;
}

// The picture is the way to see what is wrong, so it is drawn whenever the
// sheet could be read, also when nothing else is written.
Status drawPicture(const PackOptions& options, const StreamPath& sheetPath,
                   const DecodedSheet& loaded, const PackedSheet& sheet, OutputFile& picture) {
    const std::vector<std::int32_t> unnumbered =
        cellsWithoutNumber(loaded.bitmap, sheet.model, ringedPlaces(sheet.warnings), options.scale);
    Status drawn = writeAnnotation(options, loaded.bitmap, sheet,
                                   pictureLegend(sheetPath, sheet.model.grid, loaded.warnings,
                                                 sheet.warnings, sheet.refusal, unnumbered),
                                   picture);
    if (!drawn) return fail(cannotDraw(picture.path, drawn.error()));
    return {};
}

// A sheet too large for the format, or (with --strict) one that gave a
// warning, writes nothing but the picture.
Status checkPackable(const PackOptions& options, const StreamPath& sheetPath,
                     const StreamPath& outputPath, const PackedSheet& sheet,
                     std::int32_t warnings) {
    if (!sheet.packed()) return fail(cannotPack(sheetPath, sheet.refusal));
    if (options.strict && warnings > 0)
        return fail(strictRefusal(options.hasOutput ? &outputPath : nullptr));
    return {};
}

}  // namespace

int runCellpack(const PackOptions& options, Console& report, Console& errors) {
    const StreamPath sheetPath = StreamPath::input(options.sheetPath);
    std::vector<OutputFile> outputs = plannedOutputs(options);
    if (Status checked = checkOutputs(options, sheetPath, outputs); !checked)
        return failed(errors, checked.error());
    // A names file that cannot serve is found before the report starts.
    const Result<std::vector<CellName>> cellNames = namesOf(options);
    if (!cellNames) return failed(errors, cellNames.error());
    // And so is a metrics file that does not parse.
    const Result<std::optional<MetricsFile>> metricsFile = metricsOf(options);
    if (!metricsFile) return failed(errors, metricsFile.error());

    // OUT, or without it the picture.
    const StreamPath& outputPath = outputs.front().path;
    Console discarded = Console::discard();
    ConsoleReport progress(reportConsole(options, outputPath, report, errors, discarded));
    progress.runStarted(options.sheetPath, outputPath.text());
    Result<DecodedSheet> loaded = loadTheSheet(sheetPath);
    if (!loaded) return failed(errors, loaded.error());
    dropAllowed(options, loaded->warnings);
    std::int32_t warnings = printWarnings(errors, sheetPath, loaded->warnings);
    MetricsGate gate(progress, options.metricsPath, *metricsFile);
    PackedSheet sheet = packSheet(loaded->bitmap, gate, SheetReading{options.nearest});
    dropAllowed(options, sheet.warnings);
    warnings += printWarnings(errors, sheetPath, sheet.warnings);

    OutputFile* picture = annotationOf(outputs);
    if (picture != nullptr) {
        if (Status drawn = drawPicture(options, sheetPath, *loaded, sheet, *picture); !drawn)
            return failed(errors, drawn.error());
    }
    if (Status packable = checkPackable(options, sheetPath, outputPath, sheet, warnings);
        !packable) {
        // Only the picture: OUT and the header stay as they were.
        if (picture != nullptr) {
            if (Status delivered = deliver(std::span(picture, 1)); !delivered)
                printFailure(errors, Tool::Cellpack, delivered.error());
        }
        return failed(errors, packable.error());
    }
    if (Status fits = namesFit(options, *cellNames, sheet); !fits)
        return failed(errors, fits.error());
    if (!gate.fit()) return failed(errors, gate.fit().error());
    std::optional<TextMetrics> metrics;
    if (*metricsFile) metrics = (*metricsFile)->metrics;
    writeOutputs(options, sheet, *cellNames, metrics, outputs);
    if (Status delivered = deliver(outputs); !delivered) return failed(errors, delivered.error());
    return kExitSuccess;
}

int runPackCommand(std::span<const char* const> args, Console& report, Console& errors) {
    const ParsedPackCommand parsed = parsePackCommand(args);
    switch (parsed.command) {
        case PackCommand::Help:
            return printHelp(report, errors, Tool::Cellpack, packHelpText());
        case PackCommand::Version:
            return printVersion(report, errors, Tool::Cellpack);
        case PackCommand::Usage:
            return printUsageError(errors, Tool::Cellpack, parsed.usageError, kPackUsage);
        case PackCommand::Pack:
            break;
    }
    return runCellpack(parsed.options, report, errors);
}

}  // namespace cellpack
