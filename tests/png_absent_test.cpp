// SPDX-License-Identifier: MIT
// Built in place of the PNG decoder's tests when PNG support is left out
// (CELLPACK_PNG=OFF), so that a run of such a build reports them skipped
// instead of leaving them out without a word, and the annotated picture
// answers that it cannot be written.
#include <gtest/gtest.h>

#include "bitmap_fixture.h"
#include "encode/annotated/annotate.h"

namespace cellpack::testing {
namespace {

TEST(PngDecoder, NeedsPngSupport) {
    GTEST_SKIP() << "built with CELLPACK_PNG=OFF: the PNG decoder's tests are not built";
}

TEST(PngSuite, NeedsPngSupport) {
    GTEST_SKIP() << "built with CELLPACK_PNG=OFF: the PngSuite tests are not built";
}

TEST(AnnotatedPicture, NeedsPngSupport) {
    const Bitmap sheet = bitmapOf(workedExampleText());
    const SheetModel model;
    AnnotationRequest request;
    request.sheet = &sheet;
    request.model = &model;
    const Result<std::vector<std::uint8_t>> png = drawAnnotatedSheet(request);
    ASSERT_FALSE(png.ok());
    EXPECT_EQ(png.error(),
              "this cellpack was built without PNG support, so it cannot write the picture");
    EXPECT_EQ(defaultAnnotationScale(15, 13), 32);
}

}  // namespace
}  // namespace cellpack::testing
