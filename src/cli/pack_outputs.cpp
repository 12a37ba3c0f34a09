// SPDX-License-Identifier: MIT
#include "cli/pack_outputs.h"

#include "encode/annotated/annotate.h"
#include "encode/annotated/warning_rings.h"
#include "encode/c_source/c_source_files.h"
#include "encode/c_source/metrics_file.h"
#include "encode/packed/packfile.h"

namespace cellpack {

// An empty name falls back to one made from the two paths, with OUT's given first.
std::string cIdentifierOf(const PackOptions& options) {
    return options.name.empty() ? defaultCIdentifier(options.outputPath, options.sheetPath)
                                : options.name;
}

namespace {

// Gathers what the C source and header say besides the packed bytes, which writeOutputs passes on
// separately.
CSourceFacts factsOf(const PackOptions& options, std::span<const CellName> cellNames,
                     const std::optional<TextMetrics>& metrics, bool fromFont) {
    CSourceFacts facts;
    facts.version = CELLPACK_VERSION;
    facts.sheetName = options.sheetPath;
    facts.ident = cIdentifierOf(options);
    if (!options.headerPath.empty()) facts.headerName = baseNameOf(options.headerPath);
    // The names keep their order, so the name at position n belongs to cell n.
    for (const CellName& cell : cellNames) facts.cellNames.push_back(cell.name);
    facts.firstCode = options.firstCode;
    facts.metrics = metrics;
    facts.fromFont = fromFont;
    return facts;
}

}  // namespace

// The order matters: writeOutputs takes OUT at index 0 and the header at index 1, while the
// picture and the metrics are found by role. A new kind of output belongs after these two. Without
// OUT, index 0 may be the picture.
std::vector<OutputFile> plannedOutputs(const PackOptions& options, bool writesMetrics) {
    std::vector<OutputFile> outputs;
    const bool cSource = options.format == OutputFormat::CSource;
    if (options.hasOutput)
        outputs.push_back(
            plannedOutput(OutputRole::Out, options.outputPath,
                          cSource ? OutputContent::CSource : OutputContent::PackedFile));
    if (!options.headerPath.empty())
        outputs.push_back(
            plannedOutput(OutputRole::Header, options.headerPath, OutputContent::CHeader));
    if (!options.annotatePath.empty())
        outputs.push_back(
            plannedOutput(OutputRole::Annotate, options.annotatePath, OutputContent::Picture));
    // For a drawn sheet this path names a file that the run reads, so it must not be listed among
    // the files to write.
    if (writesMetrics && !options.metricsPath.empty())
        outputs.push_back(
            plannedOutput(OutputRole::Metrics, options.metricsPath, OutputContent::Metrics));
    if (!options.sheetOutPath.empty())
        outputs.push_back(
            plannedOutput(OutputRole::SheetOut, options.sheetOutPath, OutputContent::Sheet));
    return outputs;
}

// The pointer leads into the caller's own outputs, so it holds only as long as they are not moved
// or regrown.
OutputFile* annotationOf(std::span<OutputFile> outputs) {
    for (OutputFile& output : outputs)
        if (output.role == OutputRole::Annotate) return &output;
    return nullptr;
}

void writeOutputs(const PackOptions& options, const PackedSheet& sheet,
                  std::span<const CellName> cellNames, const std::optional<TextMetrics>& metrics,
                  bool fromFont, std::span<OutputFile> outputs) {
    // Metrics are filled before the return for a missing OUT, so a font's run with just --annotate
    // still gets its metrics file.
    for (OutputFile& output : outputs) {
        if (output.role != OutputRole::Metrics || !metrics) continue;
        const std::string text = metricsText(*metrics);
        output.hold({text.begin(), text.end()});
    }
    if (!options.hasOutput) return;
    if (options.format == OutputFormat::CSource) {
        // Index 1 is the header because parsePackCommand refuses --header without OUT and
        // plannedOutputs puts it right after OUT.
        OutputFile* header = options.headerPath.empty() ? nullptr : &outputs[1];
        writeCSourceFiles(factsOf(options, cellNames, metrics, fromFont), sheet.bytes(), outputs[0],
                          header);
        return;
    }
    writeCellFile(sheet.bytes(), outputs[0]);
}

Status writeAnnotation(const PackOptions& options, const Bitmap& bitmap, const PackedSheet& sheet,
                       std::vector<std::string> legend, OutputFile& picture) {
    // The request points at the bitmap and the model without owning them; both outlive it, as it
    // is used within this call.
    AnnotationRequest request;
    request.sheet = &bitmap;
    request.model = &sheet.model;
    request.ringed = ringedPlaces(sheet.warnings);
    request.legend = std::move(legend);
    request.scale = options.scale;
    Result<std::vector<std::uint8_t>> drawn = drawAnnotatedSheet(request);
    // On failure the picture is left as it was passed in; it receives bytes only once the drawing
    // has succeeded.
    if (!drawn) return fail(drawn.error());
    picture.hold(std::move(drawn).value());
    return {};
}

}  // namespace cellpack
