// SPDX-License-Identifier: MIT
// Times drawAnnotatedSheet, drawing the annotated picture and writing it as
// PNG bytes in memory, on a sheet, and writes the last picture to a file.
// The sheet is packed as cellpack packs it; the legend holds the grid's
// counts and the warnings' lines, and every pixel the warnings name is
// ringed, as a run of cellpack would show them.
//
//   annotate_sheet SHEET [OUT.png] [SCALE] [RUNS]
//
// SCALE 0 (the default) picks the default scale; RUNS (default 5) timed
// runs, of which the fastest and the median are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/stream_path.h"
#include "decode/load_sheet.h"
#include "encode/annotated/annotate.h"
#include "encode/annotated/warning_rings.h"
#include "encode/packed/pack_sheet.h"
#include "report/picture_legend.h"

namespace {

using namespace cellpack;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: annotate_sheet SHEET [OUT.png] [SCALE] [RUNS]\n");
        return 2;
    }
    const Result<DecodedSheet> loaded = loadSheet(StreamPath::input(argv[1]));
    if (!loaded.ok()) {
        std::fprintf(stderr, "annotate_sheet: %s: %s\n", argv[1], loaded.error().c_str());
        return 1;
    }
    SheetProgress quiet;
    const PackedSheet packed = packSheet(loaded->bitmap, quiet);
    AnnotationRequest request;
    request.sheet = &loaded->bitmap;
    request.model = &packed.model;
    request.ringed = ringedPlaces(packed.warnings);
    request.scale = argc > 3 ? std::atoi(argv[3]) : 0;
    request.legend = pictureLegend(
        StreamPath::input(argv[1]), packed.model.grid, loaded->warnings, packed.warnings,
        packed.refusal,
        cellsWithoutNumber(loaded->bitmap, packed.model, request.ringed, request.scale));
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;

    std::vector<double> times;
    Result<std::vector<std::uint8_t>> picture = fail("not drawn");
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        picture = drawAnnotatedSheet(request);
        times.push_back(millisecondsSince(start));
        if (!picture) {
            std::fprintf(stderr, "annotate_sheet: %s\n", picture.error().c_str());
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "drawAnnotatedSheet on %s (%d x %d): fastest %.1f ms, median %.1f ms of %d, "
        "%zu bytes\n",
        argv[1], loaded->bitmap.width, loaded->bitmap.height, times.front(),
        times[times.size() / 2], runs, picture->size());
    if (argc > 2) {
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(picture->data()),
                  static_cast<std::streamsize>(picture->size()));
        if (!out.flush()) {
            std::perror(argv[2]);
            return 1;
        }
    }
    return 0;
}
