// The iterates of a run as its record keeps them.
#pragma once

#include "records/linear_system.h"
#include "solver/stop_rule.h"

#include <vector>

namespace itersolve {

// Room for the initial guess and every iterate that the usual sweep limit allows.
inline constexpr int HISTORY_CAPACITY = MAX_SWEEPS + 1;

// Entry 0 is the initial guess, then every iterate in the order computed; the last entry is
// the result.
using History = std::vector<Vector>;

} // namespace itersolve
