/*
 * Runs one packing job in a fixed order: check the paths, load the sheet, print the loader's
 * warnings, pack, print the packer's warnings, then write. Each stage can end the run with
 * kExitFailure after a message on `errors`, and the output is written only at the very end, so a
 * run that stops earlier leaves an existing OUT as it was. The report goes to a console chosen
 * once at the start, while warnings and failures go to `errors` even in a quiet run.
 */
#include "run/run.h"

#include <cstdio>
#include <string>

#include "image/load_sheet.h"
#include "packfile/pack_sheet.h"
#include "packfile/packfile.h"
#include "platform/file_probe.h"
#include "run/sheet_warnings.h"
#include "run/write_output.h"

namespace cellpack {
namespace {

// "-" stands for standard input as SHEET and standard output as OUT.
bool isStandardStream(const std::string& path) {
    return path == "-";
}

// `stream` is used only when the path is "-"; the parentheses keep it apart from a quoted file
// name.
void putPathOrStream(Console& errors, const std::string& path, const char* stream) {
    if (isStandardStream(path)) {
        errors.put('(').put(stream).put(')');
    } else {
        errors.put('\'').put(path).put('\'');
    }
}

// "-" is settled first, so it is never looked up as a file name; other paths are compared with
// what descriptor 1 is connected to.
bool writesToStandardOutput(const std::string& outputPath) {
    return isStandardStream(outputPath) ||
           platform::sameFile(platform::identifyPath(outputPath.c_str()),
                              platform::identifyStandardStream(1));
}

BitmapResult loadSheetFor(const PackOptions& options) {
    if (isStandardStream(options.sheetPath)) return readSheet(platform::binaryStandardInput());
    return loadSheet(options.sheetPath.c_str());
}

// The one place where the finished bytes leave the run.
int deliverOutput(const PackOptions& options, std::span<const std::uint8_t> bytes,
                  Console& errors) {
    // The result carries its own path because a C source run can write a header as well as OUT,
    // and the message must name the one that failed.
    const FileWriteResult written = writeOutput(options, bytes);
    if (written.ok()) return kExitSuccess;
    if (isStandardStream(written.path)) {
        errors.put("cellpack: cannot write the ");
        errors.put(options.format == OutputFormat::CSource ? "C source" : "packed file");
        errors.put(" to standard output: ");
    } else {
        errors.put("cellpack: cannot write '").put(written.path).put("': ");
    }
    errors.put(written.error).endLine();
    return kExitFailure;
}

}  // namespace

int runCellpack(const PackOptions& options, Console& report, Console& errors) {
    // This must come before loading and writing: once OUT is written, a sheet at the same place is
    // gone.
    if (std::string refused = checkOutputPaths(options); !refused.empty()) {
        errors.put("cellpack: ").put(refused).endLine();
        return kExitFailure;
    }
    // With the packed data on standard output the report must not mix into
    // it, so it goes to standard error instead. OUT may also reach standard
    // output by another name (/dev/stdout, or the pipe it is connected to).
    Console discarded = Console::discard();
    Console& out = options.quiet                                ? discarded
                   : writesToStandardOutput(options.outputPath) ? errors
                                                                : report;
    const std::string& sheetPath = options.sheetPath;
    out.line(sheetPath);
    out.line(options.outputPath);
    out.line("Creating Main Bitmap");

    BitmapResult loaded = loadSheetFor(options);
    if (!loaded.ok()) {
        errors.put("cellpack: cannot load sheet ");
        putSheetName(errors, sheetPath);
        errors.put(": ").put(loaded.error).endLine();
        return kExitFailure;
    }
    // Counts warnings from the loader, the alpha flag and the packer alike, since --strict makes
    // no difference between them.
    std::int32_t warnings = 0;
    for (const std::string& warning : loaded.warnings) {
        errors.put("cellpack: warning: ");
        putSheetName(errors, sheetPath);
        errors.put(": ").put(warning).endLine();
        ++warnings;
    }
    if (loaded.ignoredAlpha) {
        printIgnoredAlphaWarning(errors, sheetPath);
        ++warnings;
    }

    // Packing reports its progress to `out` as it goes. The warnings are printed before the
    // refusal is looked at, so a sheet that cannot be packed still shows them.
    const PackedSheet sheet = packSheet(loaded.bitmap, out);
    for (const SheetWarning& warning : sheet.warnings) {
        printSheetWarning(errors, sheetPath, warning);
        ++warnings;
    }
    if (!sheet.packed()) {
        errors.put("cellpack: cannot pack ");
        putSheetName(errors, sheetPath);
        errors.put(": ").put(sheet.refusal).endLine();
        return kExitFailure;
    }
    // Tested only after every warning has been printed, so a strict run lists them all rather than
    // stopping at the first.
    if (options.strict && warnings > 0) {
        errors.put("cellpack: not writing ");
        putPathOrStream(errors, options.outputPath, "standard output");
        errors.put(": --strict makes every warning a failure").endLine();
        return kExitFailure;
    }
    return deliverOutput(options, sheet.bytes(), errors);
}

}  // namespace cellpack
