// SPDX-License-Identifier: MIT
// Large blocks come straight from VirtualAlloc: page-aligned, committed
// only as they are touched, and handed back whole to the system when freed.
#include "platform/large_allocation.h"

#include <windows.h>

#include <cstdlib>

namespace cellpack::platform {
namespace {

constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

}  // namespace

// Pages are committed as they are touched, so how the block is written
// changes nothing here.
void* allocateBlock(std::size_t bytes, BlockUse) noexcept {
    if (bytes < kLargeBlock) return std::malloc(bytes == 0 ? 1 : bytes);
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargeBlock) {
        std::free(block);
    } else {
        VirtualFree(block, 0, MEM_RELEASE);
    }
}

}  // namespace cellpack::platform
