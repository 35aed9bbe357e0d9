// A clock cheap enough to read every few sweeps: the kernel's coarse monotonic clock, a read of
// shared memory with no system call, ticking every few milliseconds.
#pragma once

#include <cstdint>

namespace itersolve {

// Milliseconds from a fixed moment of the system's, never going back.
std::int64_t coarseMilliseconds();

} // namespace itersolve
