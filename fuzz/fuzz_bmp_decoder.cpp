// libFuzzer target: any bytes given to decodeBmp must give either a bitmap
// whose size and pixels are consistent, or a message, never a crash.
#include <cstdint>
#include <cstdlib>

#include "bmp/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cellpack::BitmapResult result = cellpack::decodeBmp(data, size);
    if (result.ok()) {
        const cellpack::Bitmap& bitmap = result.bitmap;
        if (bitmap.width <= 0 || bitmap.height <= 0) std::abort();
        if (bitmap.pixels.size() !=
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height))
            std::abort();
        for (cellpack::COLORREF colour : bitmap.pixels)
            if ((colour >> 24) != 0) std::abort();
    } else if (!result.bitmap.pixels.empty()) {
        std::abort();
    }
    return 0;
}
