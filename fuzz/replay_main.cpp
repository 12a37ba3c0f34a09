// SPDX-License-Identifier: MIT
// A fuzz target's entry function as a plain program: it runs
// LLVMFuzzerTestOneInput on every file of the folders (and on the files)
// named on its command line, as libFuzzer runs a crash input again. The
// ordinary test suite runs it on tests/fuzz_finds/<target>/, the inputs
// that once crashed or hung the target, as the regression tests of their
// fixes: a fault shows as the crash it was, a hang as ctest's timeout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& place) {
    if (!std::filesystem::is_directory(place)) return {place};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(place))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int ran = 0;
    for (int k = 1; k < argc; ++k) {
        for (const std::filesystem::path& file : inputsIn(argv[k])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
                return 1;
            }
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()};
            std::printf("%s (%zu bytes)\n", file.filename().string().c_str(), bytes.size());
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++ran;
        }
    }
    // A folder that lost its files must not pass for one whose inputs ran.
    if (ran == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::printf("%d inputs ran\n", ran);
    return 0;
}
