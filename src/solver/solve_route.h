// Where a run's iterations are computed: this process's own loop, or an engine that shares the
// work with other processes. The dialogue hands a route the loaded system and the run's
// parameters; the route hands every iterate to the observers, as the solver's loop does.
#pragma once

#include "methods/method_registry.h"
#include "records/linear_system.h"
#include "solver/iterative_solver.h"
#include "solver/stop_rule.h"
#include "solver/sweep_observer.h"

#include <span>

namespace itersolve {

class SolveRoute {
  public:
    SolveRoute() = default;
    SolveRoute(const SolveRoute&) = delete;
    SolveRoute& operator=(const SolveRoute&) = delete;
    virtual ~SolveRoute() = default;

    virtual SolveOutcome solve(const LinearSystem& system, const Iteration& iteration,
                               const StopRule& stop, std::span<SweepObserver* const> observers) = 0;
};

} // namespace itersolve
