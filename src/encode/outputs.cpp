// SPDX-License-Identifier: MIT
#include "encode/outputs.h"

#include <vector>

#include "platform/deliver.h"

namespace cellpack {

// The first output is the run's product (OUT); the files that come with it
// (the header) are put in place before it, so that whatever notices a new
// OUT (a build that compiles the new source) finds its companions new too.
Status deliverOutputs(std::span<const OutputFile> outputs, OutputNamer shownInFailure) {
    std::vector<platform::OutputDelivery> deliveries;
    deliveries.reserve(outputs.size());
    auto add = [&](const OutputFile& output) {
        deliveries.push_back({output.path.text(), output.bytes(), shownInFailure(output)});
    };
    for (std::size_t k = 1; k < outputs.size(); ++k) add(outputs[k]);
    if (!outputs.empty()) add(outputs[0]);
    return platform::deliverOutputs(deliveries);
}

}  // namespace cellpack
