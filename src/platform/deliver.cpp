// SPDX-License-Identifier: MIT
#include "platform/deliver.h"

#include <memory>

#include "platform/console_output.h"
#include "platform/safe_replace.h"

namespace cellpack::platform {
namespace {

bool toStandardOutput(const OutputDelivery& output) {
    return output.path == "-";
}

// Only for a failed reason, whose error text it reads.
Status failure(const OutputDelivery& output, const Status& reason) {
    return fail("cannot write " + output.shownName + ": " + reason.error());
}

}  // namespace

Status deliverOutputs(std::span<const OutputDelivery> outputs) {
    // Destroyed on every way out: whatever was prepared and not committed
    // is removed then.
    const auto prepared = std::make_unique<PreparedReplacement[]>(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputDelivery& output = outputs[i];
        // The slot for standard output stays unprepared, so that prepared[i] belongs to outputs[i]
        // in all three loops.
        if (toStandardOutput(output)) continue;
        if (Status ready = prepared[i].prepare(output.path.c_str(), output.bytes); !ready) {
            return failure(output, ready);
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputDelivery& output = outputs[i];
        // A path is not told apart by kind here: writeInPlace is called for regular files as well
        // as devices, and the choice is left to PreparedReplacement.
        const Status written = toStandardOutput(output) ? writeBinary(kStandardOutput, output.bytes)
                                                        : prepared[i].writeInPlace();
        if (!written) return failure(output, written);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputDelivery& output = outputs[i];
        if (toStandardOutput(output)) continue;
        // Renames come last because a stream write can still fail: with a.h, "-" and b.h, a broken
        // pipe returns from the loop above before either file is renamed.
        if (Status committed = prepared[i].commit(); !committed) return failure(output, committed);
    }
    return {};
}

}  // namespace cellpack::platform
