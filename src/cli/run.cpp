// SPDX-License-Identifier: MIT
#include "cli/run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/distinct_files.h"
#include "cli/image_guard.h"
#include "cli/names_file.h"
#include "cli/pack_outputs.h"
#include "cli/usage.h"
#include "decode/load_sheet.h"
#include "decode/sheet_formats.h"
#include "encode/annotated/annotate.h"
#include "encode/annotated/warning_rings.h"
#include "encode/outputs.h"
#include "encode/packed/pack_bands.h"
#include "encode/packed/pack_sheet.h"
#if CELLPACK_HAS_FONTS
#include "font/font_sheet.h"
#endif
#include "image/text_metrics.h"
#include "platform/console_output.h"
#include "platform/file_probe.h"
#include "report/output_words.h"
#include "report/picture_legend.h"
#include "report/report.h"
#include "report/run_messages.h"
#include "report/sheet_warnings.h"
#include "report/usage_messages.h"
#include "unpack/rebuilt_drawing.h"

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

// Whether SHEET is a font by its first bytes. A font's run writes the
// --metrics file, a drawn sheet's reads it, so this is known before the
// outputs are planned. A pipe or standard input cannot be looked at twice:
// its font is told only once it is read.
bool namedFont(const StreamPath& sheet) {
    if (sheet.isStream()) return false;
    const SheetFormat* format =
        imageFormatOf(platform::startOfRegularFile(sheet.c_str(), kSignatureWindow));
    return format != nullptr && format->font;
}

// The metrics of --metrics, which a drawn sheet's run reads; none without
// it, or when the run writes them.
Result<std::optional<MetricsFile>> metricsOf(const PackOptions& options, bool written) {
    if (options.metricsPath.empty() || written) return std::optional<MetricsFile>{};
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
    bool showsCells() const override { return fit_ && report_.showsCells(); }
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

// What the font source made of a SHEET that is a font, beside the sheet.
struct FontOutcome {
    bool isFont = false;
    // What a device needs to draw text with the cells, for the outputs
    // that give it.
    std::optional<TextMetrics> metrics;
    // A command line the font cannot serve: the usage error.
    std::string usage;
};

#if CELLPACK_HAS_FONTS
// The whole font file in memory, as FreeType reads it.
Result<std::span<const std::uint8_t>> wholeFont(ByteSource& source) {
    if (Status read = source.readStreamUpTo(static_cast<std::uint64_t>(kMaxFontBytes) + 1); !read)
        return fail(read.error());
    if (source.size() > static_cast<std::uint64_t>(kMaxFontBytes))
        return fail("the font is larger than 256 MiB, the most cellpack reads");
    const auto size = static_cast<std::size_t>(source.size());
    Result<const std::uint8_t*> bytes = source.view(0, size);
    if (!bytes) return fail(bytes.error());
    return std::span<const std::uint8_t>(*bytes, size);
}

FontRequest fontRequestOf(const PackOptions& options) {
    FontRequest request;
    request.size = options.fontSize;
    request.codes = options.codes;
    request.levels = options.levels;
    request.face = options.face;
    request.key = options.key;
    request.advancesWritten =
        options.format == OutputFormat::CSource || !options.metricsPath.empty();
    return request;
}
#endif

// Renders a font SHEET with the run's font options into `outcome`.
FontReader fontReaderFor(const PackOptions& options, FontOutcome& outcome) {
    return [&options, &outcome](ByteSource& source,
                                const SheetFormat& format) -> Result<DecodedSheet> {
        outcome.isFont = true;
        if (options.firstCode >= 0) {
            outcome.usage = firstCodeBesideFont();
            return fail(outcome.usage);
        }
#if CELLPACK_HAS_FONTS
        Result<std::span<const std::uint8_t>> file = wholeFont(source);
        if (!file) return fail(file.error());
        std::variant<RenderedFont, FontRefusal> rendered =
            renderFont(*file, format.name, fontRequestOf(options));
        if (const FontRefusal* refusal = std::get_if<FontRefusal>(&rendered)) {
            if (refusal->usage) outcome.usage = fontCannotServe(options.sheetPath, refusal->words);
            return fail(refusal->words);
        }
        RenderedFont& font = std::get<RenderedFont>(rendered);
        outcome.metrics = std::move(font.metrics);
        return std::move(font.sheet);
#else
        (void)source;
        return fail(refusalOf(format));
#endif
    };
}

// The sheet read: packed from its bands where the file allows and the band
// pass takes it (the warnings of its decoder known once every band is
// read), else decoded whole, to be packed once the decoder's warnings are
// printed, and kept for the picture and --sheet-out.
struct ReadSheet {
    std::optional<DecodedSheet> whole;
    std::vector<DecoderWarning> decoderWarnings;
    PackedSheet sheet;
};

// The band pass, telling `progress`; nothing when it gives the sheet up.
// What it told is held in `heldText`, dropped when the pass starts again.
Result<std::optional<ReadSheet>> packFromBands(SheetRows& rows, SheetProgress& progress,
                                               std::string& heldText) {
    ReadSheet read;
    Result<std::optional<PackedSheet>> banded =
        packSheetInBands(rows, progress, [&heldText] { heldText.clear(); });
    if (!banded) return fail(banded.error());
    if (!*banded) return std::optional<ReadSheet>{};
    read.sheet = std::move(**banded);
    read.decoderWarnings = rows.warnings();
    return std::optional<ReadSheet>(std::move(read));
}

// Room for the report the band pass holds back, reserved once so that it
// never moves as it grows: a preview character for each pixel at most,
// and a few lines for each row of cells. Only the pages written count.
void holdRoom(std::string& heldText, const SheetRows& rows) {
    constexpr std::size_t kMostHeld = std::size_t{256} << 20;
    const std::size_t pixels =
        static_cast<std::size_t>(rows.width()) * static_cast<std::size_t>(rows.height());
    heldText.reserve(std::min(kMostHeld, pixels + 64 * static_cast<std::size_t>(rows.height())));
}

// Reads the sheet, from its bands where it can, telling `bandProgress` as
// the band pass goes: the caller holds what it tells back until the pass is
// done, since a sheet the pass gives up, or a file cut short, must print
// none of it. With --annotate the picture needs the whole sheet, --nearest
// changes pixels before the grid is read, and a font's options need the
// font source: all take the whole-sheet path.
Result<ReadSheet> readTheSheet(const PackOptions& options, const StreamPath& sheetPath,
                               bool picture, const FontReader& fonts, SheetProgress& bandProgress,
                               std::string& heldText) {
    const bool bands = !picture && !options.nearest && !options.wholeSheet &&
                       options.fontOptionGiven.empty() && options.sheetOutPath.empty();
    std::unique_ptr<OpenedSheet> opened = openSheet(sheetPath, bands, fonts);
    if (SheetRows* rows = opened->rows()) {
        if (!options.quiet) holdRoom(heldText, *rows);
        Result<std::optional<ReadSheet>> banded = packFromBands(*rows, bandProgress, heldText);
        if (!banded) return fail(cannotLoadSheet(sheetPath, banded.error()));
        if (*banded) return std::move(**banded);
        heldText.clear();
    }
    Result<DecodedSheet> loaded = opened->decodeWhole();
    if (!loaded) return fail(cannotLoadSheet(sheetPath, loaded.error()));
    ReadSheet read;
    read.decoderWarnings = std::move(loaded->warnings);
    read.whole = std::move(*loaded);
    return read;
}

// The sheet generated from a font, for --sheet-out: PNG or BMP by its name.
Status fillSheetOut(const PackOptions& options, const Bitmap& sheet,
                    std::span<OutputFile> outputs) {
    for (OutputFile& output : outputs) {
        if (output.role != OutputRole::SheetOut) continue;
        if (!endsWithIgnoringCase(options.sheetOutPath, ".png")) {
            output.hold(sheetPixelsBmp(sheet));
            continue;
        }
        Result<std::vector<std::uint8_t>> png = sheetPixelsPng(sheet, options.key);
        if (!png) return fail(png.error());
        output.hold(std::move(png).value());
    }
    return {};
}

// The picture is the way to see what is wrong, so it is drawn whenever the
// sheet could be read, also when nothing else is written.
Status drawPicture(const PackOptions& options, const StreamPath& sheetPath, const ReadSheet& read,
                   OutputFile& picture) {
    const PackedSheet& sheet = read.sheet;
    const Bitmap& bitmap = read.whole->bitmap;
    const std::vector<std::int32_t> unnumbered =
        cellsWithoutNumber(bitmap, sheet.model, ringedPlaces(sheet.warnings), options.scale);
    Status drawn = writeAnnotation(options, bitmap, sheet,
                                   pictureLegend(sheetPath, sheet.model.grid, read.decoderWarnings,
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
    const bool fontSheet = namedFont(sheetPath);
    std::vector<OutputFile> outputs = plannedOutputs(options, fontSheet);
    if (Status checked = checkOutputs(options, sheetPath, outputs); !checked)
        return failed(errors, checked.error());
    // A names file that cannot serve is found before the report starts.
    const Result<std::vector<CellName>> cellNames = namesOf(options);
    if (!cellNames) return failed(errors, cellNames.error());
    // And so is a metrics file that does not parse, unless SHEET is a pipe:
    // whether it is a font that writes the file is known once it is read.
    Result<std::optional<MetricsFile>> metricsFile =
        metricsOf(options, fontSheet || sheetPath.isStream());
    if (!metricsFile) return failed(errors, metricsFile.error());

    // OUT, or without it the picture.
    const StreamPath& outputPath = outputs.front().path;
    Console discarded = Console::discard();
    Console& reportTo = reportConsole(options, outputPath, report, errors, discarded);
    ConsoleReport progress(reportTo);
    progress.runStarted(options.sheetPath, outputPath.text());
    OutputFile* picture = annotationOf(outputs);
    // The band pass tells a report held back until its last band is read.
    std::string heldReport;
    Console held = Console::toString(&heldReport);
    ConsoleReport heldProgress(held);
    SheetProgress silent;
    MetricsGate bandGate(options.quiet ? silent : static_cast<SheetProgress&>(heldProgress),
                         options.metricsPath, *metricsFile);
    FontOutcome font;
    Result<ReadSheet> read = readTheSheet(options, sheetPath, picture != nullptr,
                                          fontReaderFor(options, font), bandGate, heldReport);
    if (!font.usage.empty()) return printUsageError(errors, Tool::Cellpack, font.usage, kPackUsage);
    if (!read) return failed(errors, read.error());
    if (!font.isFont && !options.fontOptionGiven.empty())
        return printUsageError(errors, Tool::Cellpack,
                               fontOptionNeedsFont(options.fontOptionGiven, options.sheetPath),
                               kPackUsage);
    if (font.isFont && !fontSheet && !options.metricsPath.empty())
        return printUsageError(errors, Tool::Cellpack, fontMetricsNeedNamedFont(), kPackUsage);
    if (sheetPath.isStream() && !font.isFont) {
        metricsFile = metricsOf(options, false);
        if (!metricsFile) return failed(errors, metricsFile.error());
    }
    dropAllowed(options, read->decoderWarnings);
    std::int32_t warnings = printWarnings(errors, sheetPath, read->decoderWarnings);
    MetricsGate gate(progress, options.metricsPath, *metricsFile);
    PackedSheet& sheet = read->sheet;
    if (read->whole)
        sheet = packSheet(read->whole->bitmap, gate, SheetReading{options.nearest});
    else
        reportTo.heldLines(heldReport);
    const Status& metricsFit = read->whole ? gate.fit() : bandGate.fit();
    dropAllowed(options, sheet.warnings);
    warnings += printWarnings(errors, sheetPath, sheet.warnings);

    if (picture != nullptr) {
        if (Status drawn = drawPicture(options, sheetPath, *read, *picture); !drawn)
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
    if (!metricsFit) return failed(errors, metricsFit.error());
    std::optional<TextMetrics> metrics = std::move(font.metrics);
    if (*metricsFile) metrics = (*metricsFile)->metrics;
    // The report is complete: it goes out before the outputs, whose durable
    // replacement takes the longest, so a run stopped there has printed it.
    report.flush();
    writeOutputs(options, sheet, *cellNames, metrics, font.isFont, outputs);
    if (read->whole) {
        if (Status filled = fillSheetOut(options, read->whole->bitmap, outputs); !filled)
            return failed(errors, filled.error());
    }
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
