// Zeroed memory straight from the system, for the large tables that the program writes once and
// reads many times: the matrix's rows and the sweeps' copy of them. Such a table in pages of
// 4 KiB costs a page fault for each of its pages when first written, several hundred for the
// largest system, more than reading the numbers into it; so a large one is asked for in the
// kernel's huge pages, one fault for each 2 MiB.
#pragma once

#include <cstddef>
#include <memory>

namespace itersolve {

struct UnmapPages {
    std::size_t bytes = 0;
    void operator()(void* pages) const;
};
using FreshPages = std::unique_ptr<void, UnmapPages>;

// At least `bytes` zeroed bytes, aligned to a page and already in memory. From 1 MiB on the
// region is aligned to 2 MiB, rounded up to a whole number of them and offered to transparent
// huge pages; where the kernel gives none, it is populated in 4 KiB pages all the same, in one
// call, and where the address space has no room for the rounding, it is the bytes asked for in
// 4 KiB pages. Throws std::bad_alloc when the system has no room for those either.
FreshPages takeFreshPages(std::size_t bytes);

// Offers the whole huge pages within [data, data + bytes) of memory the free store gave (a large
// block of it is a mapping of its own) to transparent huge pages, for a table written as it grows:
// a fault for each 2 MiB of it instead of each 4 KiB. Advice only: nothing changes where the
// kernel declines.
void offerHugePages(void* data, std::size_t bytes);

} // namespace itersolve
