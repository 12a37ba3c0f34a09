// SPDX-License-Identifier: MIT
// The temporary files a run has at this moment, in a table that an
// interrupt handler can read: a fixed number of slots, each an atomic
// pointer to a path that its owner keeps alive and unchanged while it is in
// the table. Reading it takes no lock and allocates nothing.
#pragma once

#include <atomic>

namespace cellpack::platform {

template <class Char>
class TrackedPaths {
public:
    // A run has at most a header and a source in preparation at once.
    static constexpr int kSlots = 8;
    static_assert(std::atomic<const Char*>::is_always_lock_free);

    // The slot that now holds `path`, or -1 when every slot is taken (the
    // file is then not removed on an interrupt, and nothing else changes).
    int add(const Char* path) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const Char* empty = nullptr;
            if (slots_[slot].compare_exchange_strong(empty, path)) return slot;
        }
        return -1;
    }

    void remove(int slot) {
        if (slot >= 0) slots_[slot].store(nullptr);
    }

    // Calls `visit` with every path in the table.
    template <class Visit>
    void forEach(Visit visit) const {
        for (const std::atomic<const Char*>& slot : slots_) {
            if (const Char* path = slot.load(); path != nullptr) visit(path);
        }
    }

private:
    std::atomic<const Char*> slots_[kSlots] = {};
};

}  // namespace cellpack::platform
