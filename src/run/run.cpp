#include "run/run.h"

#include <cstdio>
#include <span>
#include <string>

#include "bmp/bmp_decoder.h"
#include "output/file_identity.h"
#include "output/file_output.h"
#include "packfile/pack_sheet.h"
#include "packfile/packfile.h"
#include "run/sheet_warnings.h"

namespace cellpack {
namespace {

// "-" stands for standard input as SHEET and standard output as OUT.
bool isStandardStream(const std::string& path) {
    return path == "-";
}

void putPathOrStream(Console& errors, const std::string& path, const char* stream) {
    if (isStandardStream(path)) {
        errors.put('(').put(stream).put(')');
    } else {
        errors.put('\'').put(path).put('\'');
    }
}

// Packing a sheet into itself would replace the artwork with packed data,
// so SHEET and OUT must be different files, however they are spelled and
// whichever of them is a standard stream. Checked before anything is read.
bool refuseSameFile(const PackOptions& options, Console& errors) {
    const FileIdentity sheet = isStandardStream(options.sheetPath)
                                   ? identifyDescriptor(0)
                                   : identifyFile(options.sheetPath.c_str());
    const FileIdentity out = isStandardStream(options.outputPath)
                                 ? identifyDescriptor(1)
                                 : identifyFile(options.outputPath.c_str());
    if (!isSameFile(sheet, out)) return false;
    errors.put("cellpack: SHEET ");
    putPathOrStream(errors, options.sheetPath, "standard input");
    errors.put(" and OUT ");
    putPathOrStream(errors, options.outputPath, "standard output");
    errors.put(" are the same file; packing would overwrite the sheet").endLine();
    return true;
}

BitmapResult loadSheetFor(const PackOptions& options) {
    if (isStandardStream(options.sheetPath)) return readBmpFile(stdin);
    return loadBmpFile(options.sheetPath.c_str());
}

// The one place where the finished bytes leave the run.
int writeOutput(const PackOptions& options, std::span<const std::uint8_t> bytes, Console& errors) {
    if (isStandardStream(options.outputPath)) {
        if (std::string error = writeToStandardOutput(bytes); !error.empty()) {
            errors.put("cellpack: cannot write the packed file to standard output: ").put(error);
            errors.endLine();
            return kExitFailure;
        }
        return kExitSuccess;
    }
    if (std::string error = writeCellFile(options.outputPath.c_str(), bytes); !error.empty()) {
        errors.put("cellpack: cannot write '").put(options.outputPath).put("': ").put(error);
        errors.endLine();
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int runCellpack(const PackOptions& options, Console& report, Console& errors) {
    if (refuseSameFile(options, errors)) return kExitFailure;
    // With the packed data on standard output the report must not mix into
    // it, so it goes to standard error instead.
    Console discarded = Console::discard();
    Console& out = options.quiet                          ? discarded
                   : isStandardStream(options.outputPath) ? errors
                                                          : report;
    const std::string& sheetPath = options.sheetPath;
    out.line(sheetPath);
    out.line(options.outputPath);
    out.line("Creating Main Bitmap");

    BitmapResult loaded = loadSheetFor(options);
    if (!loaded.ok()) {
        errors.put("cellpack: cannot load sheet '").put(sheetPath).put("': ").put(loaded.error);
        errors.endLine();
        return kExitFailure;
    }
    std::int32_t warnings = 0;
    if (loaded.ignoredAlpha) {
        printIgnoredAlphaWarning(errors, sheetPath);
        ++warnings;
    }

    const PackedSheet sheet = packSheet(loaded.bitmap, out);
    for (const SheetWarning& warning : sheet.warnings) {
        printSheetWarning(errors, sheetPath, warning);
        ++warnings;
    }
    if (!sheet.packed()) {
        errors.put("cellpack: cannot pack '").put(sheetPath).put("': ").put(sheet.refusal);
        errors.endLine();
        return kExitFailure;
    }
    if (options.strict && warnings > 0) {
        errors.put("cellpack: not writing ");
        putPathOrStream(errors, options.outputPath, "standard output");
        errors.put(": --strict makes every warning a failure").endLine();
        return kExitFailure;
    }
    return writeOutput(options, sheet.bytes(), errors);
}

}  // namespace cellpack
