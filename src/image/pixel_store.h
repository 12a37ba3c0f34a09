// SPDX-License-Identifier: MIT
// Storage for the pixel grid.
//
// A sheet's grid is the one large block of a run (60 MB for a 4097 x 3841
// sheet). Two things make filling it cheap:
// - Its block comes from the platform's large allocation, which places a
//   large grid where the first touch of it is cheap (huge pages on Linux:
//   a few dozen page faults rather than one per 4 KiB page).
// - Growing the vector leaves new pixels uninitialised: the decoders write
//   every pixel, and a fill beforehand would be a second pass over the grid.
//   Code that needs a start value asks for it (assign with a colour).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/large_allocation.h"

namespace cellpack {

// `Use` says how a block is first written (platform::BlockUse): in part,
// as most blocks here are, or whole, as a band read from a file.
template <class T, platform::BlockUse Use = platform::BlockUse::InPart>
struct PixelAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = PixelAllocator<U, Use>;
    };

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U, Use>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* block = platform::allocateBlock(count * sizeof(T), Use);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) noexcept {
        platform::releaseBlock(block, count * sizeof(T));
    }

    // Default-initialise (leave plain integers as they are) when no value is
    // given; construct normally otherwise.
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const PixelAllocator<U, Use>&) const noexcept {
        return true;
    }
};

}  // namespace cellpack
