#include "platform/fresh_pages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace itersolve {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; an older kernel refuses it, and faults as it goes
#endif

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
// Below this a huge page would hold more than twice what is asked for.
constexpr std::size_t HUGE_FROM = HUGE_PAGE / 2;

std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// MAP_FAILED when the system has no room.
void* mapAnonymous(std::size_t bytes, int flags)
{
    return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}

// Maps one huge page more than asked for and gives back what lies outside the aligned part;
// MAP_FAILED when there is no room for that much.
void* mapAligned(std::size_t bytes)
{
    void* const pages = mapAnonymous(bytes + HUGE_PAGE, 0);
    if (pages == MAP_FAILED)
        return MAP_FAILED;
    char* const mapped = static_cast<char*>(pages);
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t head = roundUp(address, HUGE_PAGE) - address;
    const std::size_t tail = HUGE_PAGE - head;
    if (head != 0)
        munmap(mapped, head);
    if (tail != 0)
        munmap(mapped + head + bytes, tail);
    return mapped + head;
}

// A region in huge pages, or none when the address space has no room for the rounding and the
// alignment.
FreshPages takeHugePages(std::size_t bytes)
{
    bytes = roundUp(bytes, HUGE_PAGE);
    void* const pages = mapAligned(bytes);
    if (pages == MAP_FAILED)
        return FreshPages(nullptr, UnmapPages{});
    // Both are advice: without huge pages the region is populated in small ones, and without
    // population it is faulted in as it is written.
    madvise(pages, bytes, MADV_HUGEPAGE);
    madvise(pages, bytes, MADV_POPULATE_WRITE);
    return FreshPages(pages, UnmapPages{bytes});
}

} // namespace

void UnmapPages::operator()(void* pages) const { munmap(pages, bytes); }

void offerHugePages(void* data, std::size_t bytes)
{
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t head = roundUp(start, HUGE_PAGE) - start;
    if (bytes <= head)
        return;
    const std::size_t whole = (bytes - head) / HUGE_PAGE * HUGE_PAGE;
    if (whole != 0)
        madvise(static_cast<char*>(data) + head, whole, MADV_HUGEPAGE);
}

FreshPages takeFreshPages(std::size_t bytes)
{
    bytes = roundUp(bytes == 0 ? 1 : bytes, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    if (bytes >= HUGE_FROM)
        if (FreshPages pages = takeHugePages(bytes))
            return pages;
    void* const pages = mapAnonymous(bytes, MAP_POPULATE);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return FreshPages(pages, UnmapPages{bytes});
}

} // namespace itersolve
