// SPDX-License-Identifier: MIT
#include "cli/distinct_files.h"

#include "encode/c_source/c_source.h"
#include "platform/file_probe.h"
#include "report/output_words.h"
#include "report/run_messages.h"

namespace cellpack {
namespace {

// The file a path leads to, or for "-" the file its standard stream is
// connected to. A path where nothing stands yet is known by the folder and
// name that writing to it would create, through a link to nothing too, so
// that this check and the writer agree on where each output goes.
struct PathIdentity {
    platform::FileIdentity file;
    std::string newName;
};

PathIdentity identify(const StreamPath& path) {
    if (path.isStream()) return {platform::identifyStandardStream(path.streamNumber()), {}};
    const platform::FileIdentity file = platform::identifyPath(path.c_str());
    if (file.known) return {file, {}};
    const std::string text = platform::writtenPath(path.c_str());
    std::string name = baseNameOf(text);
    const std::string folder =
        name.size() == text.size() ? std::string(".") : text.substr(0, text.size() - name.size());
    return {platform::identifyPath(folder.c_str()), std::move(name)};
}

bool isSameFile(const StreamPath& a, const StreamPath& b) {
    const PathIdentity first = identify(a);
    const PathIdentity second = identify(b);
    return platform::sameFile(first.file, second.file) &&
           platform::sameNameInFolder(first.newName, second.newName);
}

// "--header 'cells.h' and OUT 'cells.c' are the same file".
Failure sameFileFailure(const OutputFile& later, std::string_view role, const StreamPath& earlier) {
    return fail(sameFile(roleName(later.role), later.path, role, earlier));
}

Status checkEachOutput(const RunInput* input, std::span<const OutputFile> outputs) {
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const OutputFile& output = outputs[k];
        if (input != nullptr && isSameFile(input->path, output.path)) {
            // The run's own output over its input is the slip that destroys
            // work: said in full, the streams by their names.
            if (k == 0) return fail(outputIsInput(input->tool, input->path, output));
            return sameFileFailure(output, inputRoleName(input->tool), input->path);
        }
        for (std::size_t before = 0; before < k; ++before) {
            if (isSameFile(outputs[before].path, output.path))
                return sameFileFailure(output, roleName(outputs[before].role),
                                       outputs[before].path);
        }
    }
    return {};
}

}  // namespace

Status checkDistinctFiles(const RunInput& input, std::span<const OutputFile> outputs) {
    return checkEachOutput(&input, outputs);
}

Status checkDistinctOutputs(std::span<const OutputFile> outputs) {
    return checkEachOutput(nullptr, outputs);
}

}  // namespace cellpack
