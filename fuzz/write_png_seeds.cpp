// SPDX-License-Identifier: MIT
// Writes the PNG seeds of the PNG and sheet fuzzers: small pictures in every
// colour type, depth and interlace the test writer knows, with alpha and
// tRNS, and the worked example sheet in each colour form, one file each,
// into the folder named on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "bmp_forms.h"
#include "png_writer.h"
#include "sheet_text.h"

namespace {

using cellpack::testing::PixelTable;
using cellpack::testing::PngColourType;
using cellpack::testing::PngOptions;

struct Form {
    PngColourType type;
    int depth;
};

// The pure colours only store exactly as gray when they are black and white.
PixelTable grayOf(PixelTable table) {
    for (std::uint32_t& colour : table.pixels) colour = (colour & 0xFF) != 0 ? 0xFFFFFF : 0;
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_png_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0;
    const auto write = [&](const PixelTable& table, const PngOptions& options) {
        const std::string path = folder + "/png-seed-" + std::to_string(written++) + ".png";
        cellpack::testing::writeBinaryFile(path, cellpack::testing::encodePng(table, options));
    };
    const Form forms[] = {
        {PngColourType::Gray, 1},      {PngColourType::Gray, 2},       {PngColourType::Gray, 4},
        {PngColourType::Gray, 8},      {PngColourType::Gray, 16},      {PngColourType::Rgb, 8},
        {PngColourType::Rgb, 16},      {PngColourType::Palette, 4},    {PngColourType::Palette, 8},
        {PngColourType::GrayAlpha, 8}, {PngColourType::GrayAlpha, 16}, {PngColourType::Rgba, 8},
        {PngColourType::Rgba, 16}};
    for (const PixelTable& picture :
         {cellpack::testing::purePatternTable(5, 3, 8),
          cellpack::testing::purePatternTable(13, 9, 8),
          cellpack::testing::sheetFromText(cellpack::testing::workedExampleText())}) {
        for (const Form& form : forms) {
            for (bool interlaced : {false, true}) {
                const bool gray =
                    form.type == PngColourType::Gray || form.type == PngColourType::GrayAlpha;
                const PixelTable table = gray ? grayOf(picture) : picture;
                PngOptions options;
                options.type = form.type;
                options.depth = form.depth;
                options.interlaced = interlaced;
                const bool alpha = form.type == PngColourType::GrayAlpha ||
                                   form.type == PngColourType::Rgba ||
                                   (form.type == PngColourType::Palette && form.depth == 8);
                if (alpha) {
                    // Every third pixel transparent, every fifth half so.
                    for (std::size_t i = 0; i < table.pixels.size(); ++i)
                        options.alpha.push_back(i % 3 == 0 ? 0 : i % 5 == 0 ? 128 : 255);
                } else {
                    options.hasTransparentColour = true;
                    options.transparentColour = table.pixels[0];
                }
                write(table, options);
            }
        }
    }
    std::printf("wrote %d seeds to %s\n", written, folder.c_str());
    return 0;
}
