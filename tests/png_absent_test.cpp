// Built in place of the PNG decoder's tests when PNG support is left out
// (CELLPACK_PNG=OFF), so that a run of such a build reports them skipped
// instead of leaving them out without a word.
#include <gtest/gtest.h>

namespace cellpack::testing {
namespace {

TEST(PngDecoder, NeedsPngSupport) {
    GTEST_SKIP() << "built with CELLPACK_PNG=OFF: the PNG decoder's tests are not built";
}

TEST(PngSuite, NeedsPngSupport) {
    GTEST_SKIP() << "built with CELLPACK_PNG=OFF: the PngSuite tests are not built";
}

}  // namespace
}  // namespace cellpack::testing
