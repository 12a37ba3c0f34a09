// SPDX-License-Identifier: MIT
// What every decoder gives back for a file it can read: the pixels, and a
// warning for each thing it passed over on the way (a damaged chunk that
// plays no part in the pixels, BMP alpha it ignored). A file it cannot read
// is a failure of the Result instead, in the user's words.
#pragma once

#include <vector>

#include "base/result.h"
#include "image/bitmap.h"
#include "image/decoder_warnings.h"

namespace cellpack {

struct DecodedSheet {
    Bitmap bitmap;
    std::vector<DecoderWarning> warnings;
};

}  // namespace cellpack
