#include "platform/coarse_clock.h"

#include <ctime>

namespace itersolve {

std::int64_t coarseMilliseconds()
{
#ifdef CLOCK_MONOTONIC_COARSE
    constexpr clockid_t CLOCK = CLOCK_MONOTONIC_COARSE;
#else
    constexpr clockid_t CLOCK = CLOCK_MONOTONIC;
#endif
    timespec now{};
    clock_gettime(CLOCK, &now); // cannot fail with a clock that exists and a valid address
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

} // namespace itersolve
