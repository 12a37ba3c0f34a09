#include "run/write_output.h"

#include "output/c_source.h"
#include "output/file_identity.h"
#include "packfile/packfile.h"

namespace cellpack {
namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

CSourceFacts factsOf(const PackOptions& options) {
    CSourceFacts facts;
    facts.version = CELLPACK_VERSION;
    facts.sheetName = options.sheetPath;
    facts.ident = options.name.empty() ? defaultCIdentifier(options.outputPath, options.sheetPath)
                                       : options.name;
    if (!options.headerPath.empty()) facts.headerName = baseNameOf(options.headerPath);
    return facts;
}

}  // namespace

std::string checkOutputPaths(const PackOptions& options) {
    const std::string& header = options.headerPath;
    if (header.empty()) return {};
    if (isSameFile(header, kStandardOutput, options.sheetPath, kStandardInput)) {
        return "--header '" + header + "' and SHEET '" + options.sheetPath + "' are the same file";
    }
    if (isSameFile(header, kStandardOutput, options.outputPath, kStandardOutput)) {
        return "--header '" + header + "' and OUT '" + options.outputPath + "' are the same file";
    }
    return {};
}

FileWriteResult writeOutput(const PackOptions& options, std::span<const std::uint8_t> buffer) {
    if (options.format == OutputFormat::CSource) {
        return writeCSourceFiles(factsOf(options), options.outputPath, options.headerPath, buffer);
    }
    return FileWriteResult{options.outputPath, writeCellFile(options.outputPath.c_str(), buffer)};
}

}  // namespace cellpack
