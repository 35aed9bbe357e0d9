// The one loop of every method: step after step until the stop rule's test holds, or, without a
// result, up to its sweep limit.
#pragma once

#include "methods/iterative_method.h"
#include "methods/method_registry.h"
#include "operators/system_operator.h"
#include "solver/stop_reason.h"
#include "solver/stop_rule.h"
#include "solver/sweep_observer.h"

#include <optional>
#include <span>
#include <string>

namespace itersolve {

struct SolveOutcome {
    Vector last;    // the last iterate: the result when the reason has one
    int sweeps = 0; // how many sweeps ran
    StopReason reason = StopReason::CHANGE_MET;
    // Where the stop rule measures them: ||b - A x||_2 of the initial guess and of the last
    // iterate.
    std::optional<double> firstResidualNorm = std::nullopt;
    std::optional<double> residualNorm = std::nullopt;
    // How the method solved the system, or why it broke down, where it says (StepReport).
    std::string account = {};
};

// Steps the method over the system A·x = b from x0, handing every iterate to each observer as
// soon as it is computed; the method must be one over the same operator and b.
SolveOutcome solve(IterativeMethod& method, const SystemOperator& A, const Vector& b,
                   const Vector& x0, const StopRule& stop,
                   std::span<SweepObserver* const> observers);

// The same by the iteration's method. The operator and b must outlive the call.
SolveOutcome solve(const SystemOperator& A, const Vector& b, const Vector& x0,
                   const Iteration& iteration, const StopRule& stop,
                   std::span<SweepObserver* const> observers);

// The same for a loaded system, on this thread alone: only the first n columns of A are used.
SolveOutcome solve(const LinearSystem& system, const Iteration& iteration, const StopRule& stop,
                   std::span<SweepObserver* const> observers);

} // namespace itersolve
