// libFuzzer target: any bytes given to decodePng must give either a bitmap
// whose size and pixels are consistent, or a message, never a crash, a leak
// or a jump out of libpng that skips a destructor.
#include <cstdint>
#include <cstdlib>

#include "png/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cellpack::BitmapResult result = cellpack::decodePng(data, size);
    if (result.ok()) {
        const cellpack::Bitmap& bitmap = result.bitmap;
        if (bitmap.width <= 0 || bitmap.height <= 0) std::abort();
        if (bitmap.pixels.size() !=
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height))
            std::abort();
        // A pixel with alpha 0 is exactly kTransparent; no pixel is CLR_INVALID.
        for (cellpack::COLORREF colour : bitmap.pixels)
            if ((colour >> 24) == 0xFF && colour != cellpack::kTransparent) std::abort();
    } else if (!result.bitmap.pixels.empty()) {
        std::abort();
    }
    return 0;
}
