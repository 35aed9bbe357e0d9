/*
 * A bump allocator over one mapping, in which an offset counted in doubles only moves forward and
 * single rows are never given back.
 */
#include "platform/row_arena.h"

#include <functional>

namespace itersolve {

RowArena::RowArena(std::size_t values)
    : pages_(takeFreshPages(values * sizeof(double))), capacity_(values)
{
}

double* RowArena::take(std::size_t count) noexcept
{
    // used_ never exceeds capacity_, so this subtraction cannot wrap, while used_ + count could
    // for a huge count.
    if (count > capacity_ - used_)
        return nullptr;
    double* const values = static_cast<double*>(pages_.get()) + used_;
    used_ += count;
    return values;
}

bool RowArena::holds(const double* values) const noexcept
{
    const auto* const first = static_cast<const double*>(pages_.get());
    // std::less orders any two pointers, also those into different regions.
    return !std::less<>()(values, first) && std::less<>()(values, first + capacity_);
}

} // namespace itersolve
