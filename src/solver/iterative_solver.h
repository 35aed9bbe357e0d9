// Jacobi, Gauss-Seidel and over-relaxed iteration for A·x = b.
#pragma once

#include "platform/worker_team.h"
#include "records/linear_system.h"
#include "solver/method.h"
#include "solver/stop_rule.h"
#include "solver/sweep_observer.h"

#include <optional>
#include <span>

namespace itersolve {

enum class SolveFailure {
    NO_CONVERGENCE, // the last possible sweep still changed a value by more than the precision
    NOT_FINITE,     // the last iterate holds an infinity or a nan, whether or not sweeps remained
};

struct SolveOutcome {
    Vector last;    // the last iterate: the result when there is no failure
    int sweeps = 0; // how many sweeps ran
    std::optional<SolveFailure> failure;
};

// Sweeps from the system's initial guess until the stop rule's test holds, or, without a result,
// up to its sweep limit, handing every iterate to each observer as soon as it is computed. Only
// the first n columns of A are used. Where `threads` is given, a sweep that is worth sharing
// is shared with them; the bits are the same.
SolveOutcome solve(const LinearSystem& system, const Iteration& iteration, const StopRule& stop,
                   std::span<SweepObserver* const> observers, SpareThreads* threads = nullptr);

// The largest absolute change of any value; a change that is not a number counts as none.
double largestChange(const Vector& prev, const Vector& cur);

} // namespace itersolve
