// SPDX-License-Identifier: MIT
// A small PNG writer for test fixtures, over libpng's write API: every
// colour type at every bit depth, plain or Adam7 interlaced, with alpha or
// tRNS, and helpers that take a written file apart chunk by chunk so tests
// can damage one chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_writer.h"

namespace cellpack::testing {

enum class PngColourType { Gray, Rgb, Palette, GrayAlpha, Rgba };

struct PngOptions {
    PngColourType type = PngColourType::Rgb;
    // gray 1, 2, 4, 8, 16; palette 1, 2, 4, 8; the others 8 or 16. Gray
    // samples come from the red channel and must be stored exactly at the
    // depth (multiples of 255 / (2^depth - 1)).
    int depth = 8;
    bool interlaced = false;
    // One alpha per pixel, for the alpha types and palette tRNS (a palette
    // entry is a colour and alpha pair). Empty: every pixel opaque.
    std::vector<std::uint8_t> alpha;
    // Gray and RGB: a tRNS chunk naming this colour (0x00BBGGRR) as the
    // transparent one.
    bool hasTransparentColour = false;
    std::uint32_t transparentColour = 0;
};

// The bytes of a PNG file showing `table`. Aborts the test program when the
// table cannot be stored as asked (too many colours for the palette, a gray
// level the depth cannot hold).
std::vector<std::uint8_t> encodePng(const PixelTable& table, const PngOptions& options = {});

// One chunk of a PNG file: where it starts (its length field) and its parts.
struct PngChunk {
    std::size_t offset = 0;
    std::string type;
    std::vector<std::uint8_t> data;
};

// The chunks of a PNG file, in order (the signature skipped).
std::vector<PngChunk> pngChunks(const std::vector<std::uint8_t>& file);

// A PNG file from the signature and `chunks`, each with its length and a
// correct CRC.
std::vector<std::uint8_t> assemblePng(const std::vector<PngChunk>& chunks);

}  // namespace cellpack::testing
