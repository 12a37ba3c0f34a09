// SPDX-License-Identifier: MIT
// A build without libpng (CELLPACK_PNG=OFF) has nothing to write the
// picture with.
#include "encode/annotated/annotate.h"

namespace cellpack {

Result<std::vector<std::uint8_t>> drawAnnotatedSheet(const AnnotationRequest&) {
    return fail("this cellpack was built without PNG support, so it cannot write the picture");
}

std::vector<std::int32_t> cellsWithoutNumber(const Bitmap&, const SheetModel&,
                                             const std::vector<Place>&, std::int32_t) {
    return {};
}

}  // namespace cellpack
