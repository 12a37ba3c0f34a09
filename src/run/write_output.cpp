#include "run/write_output.h"

#include "output/c_source.h"
#include "output/file_output.h"
#include "packfile/packfile.h"
#include "platform/file_probe.h"

namespace cellpack {
namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// The file a path leads to, or for "-" the file standard stream `stream`
// is connected to. A path where nothing stands yet is known by its folder
// and name, so two spellings of one new file are one file too (on Windows
// also two that differ only in letter case).
struct PathIdentity {
    platform::FileIdentity file;
    std::string newName;
};

PathIdentity identify(const std::string& path, int stream) {
    if (path == "-") return {platform::identifyStandardStream(stream), {}};
    const platform::FileIdentity file = platform::identifyPath(path.c_str());
    if (file.known) return {file, {}};
    std::string name = baseNameOf(path);
    const std::string folder =
        name.size() == path.size() ? std::string(".") : path.substr(0, path.size() - name.size());
    return {platform::identifyPath(folder.c_str()), std::move(name)};
}

bool isSameFile(const std::string& a, int aStream, const std::string& b, int bStream) {
    const PathIdentity first = identify(a, aStream);
    const PathIdentity second = identify(b, bStream);
    return platform::sameFile(first.file, second.file) &&
           platform::sameNameInFolder(first.newName, second.newName);
}

// "'name'", or the stream's name for "-".
std::string describePath(const std::string& path, const char* stream) {
    if (path == "-") return std::string("(") + stream + ")";
    return "'" + path + "'";
}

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
    // Packing a sheet into itself would replace the artwork with packed
    // data, however the two paths are spelled.
    if (isSameFile(options.sheetPath, kStandardInput, options.outputPath, kStandardOutput)) {
        return "SHEET " + describePath(options.sheetPath, "standard input") + " and OUT " +
               describePath(options.outputPath, "standard output") +
               " are the same file; packing would overwrite the sheet";
    }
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
    if (options.outputPath == "-") return FileWriteResult{"-", writeToStandardOutput(buffer)};
    return FileWriteResult{options.outputPath, writeCellFile(options.outputPath.c_str(), buffer)};
}

}  // namespace cellpack
