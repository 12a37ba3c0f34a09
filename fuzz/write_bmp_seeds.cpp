// Writes the seed corpus of the BMP fuzzer: small pictures in every form the
// test writer knows, one file each, into the folder named on the command line.
#include <cstdio>
#include <string>

#include "bmp_forms.h"
#include "bmp_writer.h"

namespace {

using cellpack::testing::PixelTable;

// Colours whose channels are 0x00 or 0xFF, which every form stores exactly.
constexpr std::uint32_t kPure[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                                    0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF};

PixelTable pattern(std::int32_t width, std::int32_t height, std::uint32_t colours) {
    PixelTable table{width, height, {}};
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            table.pixels.push_back(
                kPure[static_cast<std::uint32_t>(x / 3 + y * 5 + x * y) % colours]);
    return table;
}

int paletteBitsFor(std::uint32_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    return 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_bmp_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Picture {
        std::int32_t width, height;
        std::uint32_t colours;
    };
    int written = 0;
    for (const Picture& picture : {Picture{1, 1, 2}, Picture{5, 3, 2}, Picture{13, 4, 4},
                                   Picture{9, 6, 8}, Picture{33, 2, 8}}) {
        const PixelTable table = pattern(picture.width, picture.height, picture.colours);
        for (const auto& form :
             cellpack::testing::readableBmpForms(paletteBitsFor(picture.colours))) {
            const std::string path = folder + "/seed-" + std::to_string(written++) + ".bmp";
            cellpack::testing::writeBinaryFile(path,
                                               cellpack::testing::encodeBmp(table, form.options));
        }
    }
    std::printf("wrote %d seeds to %s\n", written, folder.c_str());
    return 0;
}
