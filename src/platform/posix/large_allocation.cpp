// SPDX-License-Identifier: MIT
#include "platform/large_allocation.h"

#include <sys/mman.h>

#include <cstdlib>

namespace cellpack::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block that may be written in part gains little from huge
// pages and would waste most of one. A band of a sheet's rows read from its
// file (3 MiB on the benchmark sheet) is above it: on 4 KiB pages its first
// touch alone costs 760 page faults, a tenth of the run.
constexpr std::size_t kLargeBlock = kHugePage;
// A block written whole gains already from a quarter of a huge page: a
// fresh 4 KiB page costs about as much to fault in as 8 KiB of a huge page
// costs to clear, so a 1 MiB band (a sheet 1,281 pixels wide) takes about
// half the time on one huge page, and costs at most four times its size.
constexpr std::size_t kLargeWholeBlock = kHugePage / 4;

}  // namespace

// Large blocks start on a 2 MiB boundary and are marked for transparent huge
// pages, so the first touch of a grid costs a few dozen page faults rather
// than one per 4 KiB page (tens of thousands).
void* allocateBlock(std::size_t bytes, BlockUse use) noexcept {
    const std::size_t large = use == BlockUse::Whole ? kLargeWholeBlock : kLargeBlock;
    if (bytes < large) return std::malloc(bytes == 0 ? 1 : bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block != nullptr) ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void releaseBlock(void* block, std::size_t) noexcept {
    std::free(block);
}

}  // namespace cellpack::platform
