// SPDX-License-Identifier: MIT
// libFuzzer target for the decoder of one sheet format, the row of the
// table of sheet formats named by CELLPACK_FUZZ_FORMAT (fuzz/CMakeLists.txt
// builds one target per format this build reads): any bytes must give a
// consistent sheet or a message, never a crash, a leak, or for PNG a jump
// out of libpng that skips a destructor.
#include <cstddef>
#include <cstdint>

#include "decode/sheet_formats.h"
#include "decoded_checks.h"
#include "image/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cellpack;
    static const SheetFormat* const format = findSheetFormat(CELLPACK_FUZZ_FORMAT);
    fuzz::require(format != nullptr && format->builtIn());
    ByteSource source = ByteSource::fromMemory(data, size);
    fuzz::checkDecodedSheet(format->decode(source), format->transparency);
    return 0;
}
