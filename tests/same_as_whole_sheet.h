// SPDX-License-Identifier: MIT
// The band pass held to the whole-sheet path in a test: kept out of the
// test support library, which the fuzz targets link without GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "band_runs.h"

namespace cellpack::testing {

// Expects the run of `options` to give what the whole-sheet path gives.
inline void expectSameAsWholeSheet(const PackOptions& options, const std::string& label) {
    const PackRun whole = runPackWhole(options);
    const PackRun banded = runPack(options);
    EXPECT_EQ(banded.status, whole.status) << label;
    EXPECT_EQ(banded.report, whole.report) << label;
    EXPECT_EQ(banded.errors, whole.errors) << label;
    EXPECT_EQ(banded.out, whole.out) << label;
}

}  // namespace cellpack::testing
