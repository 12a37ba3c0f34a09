// Storage for the pixel grid.
//
// A sheet's grid is the one large block of a run (60 MB for a 4097 x 3841
// sheet). Two things make filling it cheap:
// - Large grids start on a 2 MiB boundary and are marked for transparent
//   huge pages, so the first touch of the grid costs a few dozen page faults
//   rather than one per 4 KiB page (tens of thousands).
// - Growing the vector leaves new pixels uninitialised: the decoders write
//   every pixel, and a fill beforehand would be a second pass over the grid.
//   Code that needs a start value asks for it (assign with a colour).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace cellpack {

template <class T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kLargeBlock = 2 * kHugePage;

    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        void* block = nullptr;
        if (bytes >= kLargeBlock) {
            const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            block = std::aligned_alloc(kHugePage, rounded);
            if (block != nullptr) ::madvise(block, rounded, MADV_HUGEPAGE);
        } else {
            block = std::malloc(bytes == 0 ? 1 : bytes);
        }
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept { std::free(block); }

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
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace cellpack
