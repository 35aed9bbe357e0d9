// Where a matrix's rows live: one region of fresh pages for all of them, handed out row by row,
// so that a large matrix takes a few huge pages instead of a page fault for every row.
#pragma once

#include "platform/fresh_pages.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace itersolve {

class RowArena {
  public:
    explicit RowArena(std::size_t values);

    // Room for `count` values, or nullptr when the region has no more.
    double* take(std::size_t count) noexcept;
    bool holds(const double* values) const noexcept;

  private:
    FreshPages pages_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

// A row's allocator: from its arena while there is room (what the arena gave is given back with
// the arena, when its last row goes), from the free store otherwise and for a row made without
// one. Each row keeps its arena alive, so no row can outlive its storage, and a row moved or
// swapped takes its arena along; a copy keeps the storage it had, or is made on the free
// store.
template <typename T> struct RowAllocator {
    static_assert(std::is_same_v<T, double>, "rows hold doubles");
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    std::shared_ptr<RowArena> arena;

    T* allocate(std::size_t count)
    {
        if (arena)
            if (T* const values = arena->take(count))
                return values;
        return std::allocator<T>().allocate(count);
    }

    void deallocate(T* values, std::size_t count) noexcept
    {
        if (!arena || !arena->holds(values))
            std::allocator<T>().deallocate(values, count);
    }

    RowAllocator select_on_container_copy_construction() const { return {}; }

    friend bool operator==(const RowAllocator&, const RowAllocator&) = default;
};

} // namespace itersolve
