// SPDX-License-Identifier: MIT
// Blocks for the pixel grid, the one large allocation of a run.
//
// Large blocks are placed where the system can back them cheaply (huge
// pages on Linux) and their content is left as the system gives it: the
// decoders write every pixel, so a fill beforehand would be wasted.
#pragma once

#include <cstddef>

namespace cellpack::platform {

// A block of at least `bytes` bytes, or nullptr when there is no memory.
void* allocateBlock(std::size_t bytes) noexcept;

// Gives back a block from allocateBlock; `bytes` is the size asked for.
void releaseBlock(void* block, std::size_t bytes) noexcept;

}  // namespace cellpack::platform
