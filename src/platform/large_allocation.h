// SPDX-License-Identifier: MIT
// Blocks for the pixel grid, the one large allocation of a run.
//
// Large blocks are placed where the system can back them cheaply (huge
// pages on Linux) and their content is left as the system gives it: the
// decoders write every pixel, so a fill beforehand would be wasted.
#pragma once

#include <cstddef>

namespace cellpack::platform {

// How a block is first written. A block written whole as soon as it is
// had (a band of rows read from a file into it) gains from huge pages at a
// smaller size than one written in part (a packed file's room for every
// cell at its largest, rows mostly left unused), where a huge page would be
// cleared for the few bytes used.
enum class BlockUse { InPart, Whole };

// A block of at least `bytes` bytes, or nullptr when there is no memory.
void* allocateBlock(std::size_t bytes, BlockUse use = BlockUse::InPart) noexcept;

// Gives back a block from allocateBlock; `bytes` is the size asked for.
void releaseBlock(void* block, std::size_t bytes) noexcept;

}  // namespace cellpack::platform
