// The forms of BMP file that the reader reads, as writer options, so tests
// and the fuzzer's seed corpus cover the same list.
#pragma once

#include <string>
#include <vector>

#include "bmp_writer.h"

namespace cellpack::testing {

struct BmpForm {
    std::string name;
    BmpOptions options;
};

// Every readable form of a table of at most 2^minPaletteBits colours: the
// palette forms from that depth up, and every 16-, 24- and 32-bit form.
// Colours whose channels are all 0x00 or 0xFF survive every form exactly;
// other colours are rounded by the 16-bit forms.
std::vector<BmpForm> readableBmpForms(int minPaletteBits);

}  // namespace cellpack::testing
