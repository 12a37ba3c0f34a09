// SPDX-License-Identifier: MIT
// The cost of each stage of a run on the benchmark sheet, in sheet pixels
// per second. The argument of every case is the sheet's divisor: 1 for the
// full 4097 x 3841 sheet, 4 and 16 for the smaller ones.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench_sheet.h"
#include "cli/run.h"
#include "decode/bmp/bmp_decoder.h"
#include "encode/packed/pack_sheet.h"
#include "encode/packed/packfile.h"
#include "report/report.h"
#include "sheet/layout.h"
#include "sheet/sheet_model.h"

namespace cellpack::bench {
namespace {

// One sheet per divisor, generated once and shared by all cases: its BMP
// bytes, the file holding them, and the decoded pixels with their model.
struct Fixture {
    std::int64_t pixels = 0;
    std::vector<std::uint8_t> bytes;
    std::string path;
    Bitmap bitmap;
    SheetModel model;
};

std::string scratchPath(std::int32_t divisor) {
    return (std::filesystem::temp_directory_path() /
            ("cellpack-stages-" + std::to_string(::getpid()) + "-" + std::to_string(divisor) +
             ".bmp"))
        .string();
}

const Fixture& fixture(std::int32_t divisor) {
    static std::map<std::int32_t, Fixture> fixtures;
    auto found = fixtures.find(divisor);
    if (found != fixtures.end()) return found->second;

    Fixture& f = fixtures[divisor];
    const BenchGrid grid = gridForFraction(divisor);
    f.pixels = sheetPixels(grid);
    f.bytes = encodeBmp24(drawBenchSheet(grid, kDefaultSeed));
    f.path = scratchPath(divisor);
    if (std::FILE* file = std::fopen(f.path.c_str(), "wb")) {
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), file);
        std::fclose(file);
    }
    Result<DecodedSheet> decoded = decodeBmp(f.bytes.data(), f.bytes.size());
    f.bitmap = std::move(decoded->bitmap);
    SheetProgress quiet;
    f.model = readSheetModel(f.bitmap, quiet);
    return f;
}

void removeScratchFiles() {
    for (std::int32_t divisor : {1, 4, 16}) std::filesystem::remove(scratchPath(divisor));
}

void countPixels(benchmark::State& state, const Fixture& f) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * f.pixels);
    state.counters["pixels"] = static_cast<double>(f.pixels);
}

void decodeInMemory(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        Result<DecodedSheet> result = decodeBmp(f.bytes.data(), f.bytes.size());
        benchmark::DoNotOptimize(result->bitmap.pixels.data());
    }
    countPixels(state, f);
}

void loadFromFile(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        Result<DecodedSheet> result = loadBmpFile(f.path.c_str());
        benchmark::DoNotOptimize(result->bitmap.pixels.data());
    }
    countPixels(state, f);
}

void keyAndGrid(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::int32_t>(state.range(0)));
    std::string report;
    for (auto _ : state) {
        report.clear();
        Console console = Console::toString(&report);
        ConsoleReport progress(console);
        const KeyColours key = readKeyColours(f.bitmap);
        SheetGrid grid = buildSheetGrid(f.bitmap, key.separator, progress);
        benchmark::DoNotOptimize(grid.columnSeparators.data());
    }
    countPixels(state, f);
}

// The whole model: key, grid and the one trim of every cell.
void sheetModel(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::int32_t>(state.range(0)));
    SheetProgress quiet;
    for (auto _ : state) {
        SheetModel model = readSheetModel(f.bitmap, quiet);
        benchmark::DoNotOptimize(model.boxes.data());
    }
    countPixels(state, f);
}

// The encoding pass with its report either kept in memory or written line
// by line to /dev/null, as a run with its report thrown away does.
void encodingPass(benchmark::State& state, bool toDevNull) {
    const Fixture& f = fixture(static_cast<std::int32_t>(state.range(0)));
    const std::int32_t size = computeFileSize(f.model);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    const int devNull = ::open("/dev/null", O_WRONLY);
    std::string report;
    for (auto _ : state) {
        report.clear();
        Console console = toDevNull ? Console::toDescriptor(devNull) : Console::toString(&report);
        ConsoleReport progress(console);
        PackedWriter out(buffer);
        writeFileHeader(out, f.model.grid);
        encodeCells(f.bitmap, f.model, out, progress);
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(devNull);
    countPixels(state, f);
}

void encodingPassToString(benchmark::State& state) {
    encodingPass(state, false);
}
void encodingPassToDevNull(benchmark::State& state) {
    encodingPass(state, true);
}

// A whole run in this process: load, model, encoding pass, file write.
void wholeRun(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::int32_t>(state.range(0)));
    const std::string out = f.path + ".bin";
    const int devNull = ::open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        Console report = Console::toDescriptor(devNull);
        Console errors = Console::toDescriptor(devNull);
        benchmark::DoNotOptimize(runCellpack(packPaths(f.path, out), report, errors));
    }
    ::close(devNull);
    std::filesystem::remove(out);
    countPixels(state, f);
}

#define SHEET_SIZES Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)
BENCHMARK(decodeInMemory)->SHEET_SIZES;
BENCHMARK(loadFromFile)->SHEET_SIZES;
BENCHMARK(keyAndGrid)->SHEET_SIZES;
BENCHMARK(sheetModel)->SHEET_SIZES;
BENCHMARK(encodingPassToString)->SHEET_SIZES;
BENCHMARK(encodingPassToDevNull)->SHEET_SIZES;
BENCHMARK(wholeRun)->SHEET_SIZES;

}  // namespace
}  // namespace cellpack::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cellpack::bench::removeScratchFiles();
    return 0;
}
