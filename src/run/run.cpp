#include "run/run.h"

#include "image/load_sheet.h"
#include "packfile/pack_sheet.h"
#include "packfile/packfile.h"
#include "run/write_output.h"

namespace cellpack {
namespace {

void printSheetWarning(Console& errors, const char* sheetPath, const SheetWarning& warning) {
    switch (warning.kind) {
        case SheetWarningKind::NoCellRows:
            errors.put("cellpack: warning: column 0 of '").put(sheetPath);
            errors.put("' holds no pixel of the separator colour, so the sheet has no cell rows");
            break;
    }
    errors.endLine();
}

}  // namespace

int runCellpack(const PackOptions& options, Console& report, Console& errors) {
    const char* sheetPath = options.sheetPath.c_str();
    const char* outputPath = options.outputPath.c_str();
    if (std::string refused = checkOutputPaths(options); !refused.empty()) {
        errors.put("cellpack: ").put(refused).endLine();
        return kExitFailure;
    }
    report.line(sheetPath);
    report.line(outputPath);
    report.line("Creating Main Bitmap");

    BitmapResult loaded = loadSheet(sheetPath);
    if (!loaded.ok()) {
        errors.put("cellpack: cannot load sheet '").put(sheetPath).put("': ").put(loaded.error);
        errors.endLine();
        return kExitFailure;
    }
    for (const std::string& warning : loaded.warnings)
        errors.put("cellpack: warning: '").put(sheetPath).put("': ").put(warning).endLine();

    const PackedSheet sheet = packSheet(loaded.bitmap, report);
    for (const SheetWarning& warning : sheet.warnings)
        printSheetWarning(errors, sheetPath, warning);
    if (!sheet.packed()) {
        errors.put("cellpack: cannot pack '")
            .put(sheetPath)
            .put("': ")
            .put(sheet.refusal)
            .endLine();
        return kExitFailure;
    }

    if (const FileWriteResult written = writeOutput(options, sheet.bytes()); !written.ok()) {
        errors.put("cellpack: cannot write '").put(written.path).put("': ").put(written.error);
        errors.endLine();
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace cellpack
