// SPDX-License-Identifier: MIT
// What a decoder tells about a file that it could read: one record type for
// each kind, holding exactly its facts. A decoder's warning never changes
// the pixels; src/report words it, and the command line decides what it
// means for the exit status.
#pragma once

#include <string>
#include <variant>

namespace cellpack {

// The decoder's own words about something it passed over in the file, in a
// part that the pixels do not depend on ("libpng: tEXt: CRC error").
struct DecoderNote {
    std::string text;
};

// A 16- or 32-bit BMP whose alpha holds both transparent and opaque pixels:
// its alpha was ignored, as for every BMP, so its transparent pixels count
// as the colour stored under them.
struct IgnoredAlpha {};

using DecoderWarning = std::variant<DecoderNote, IgnoredAlpha>;

}  // namespace cellpack
