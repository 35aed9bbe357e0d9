// The run's record made sweep by sweep: every sweep's figures (its change, residual, estimated
// and true error) formed as its iterate comes, and only the iterates asked for kept, so that a
// long run's record takes a few numbers a sweep.
#pragma once

#include "methods/method_registry.h"
#include "operators/system_operator.h"
#include "records/linear_system.h"
#include "run/iterate_keeping.h"
#include "run/run_record.h"
#include "solver/error_estimate.h"
#include "solver/history.h"
#include "solver/stop_rule.h"
#include "solver/sweep_observer.h"

#include <optional>

namespace itersolve {

class FigureKeeper final : public SweepObserver {
  public:
    // The operator and the system must outlive the keeper.
    FigureKeeper(const Iteration& iteration, const LinearSystem& system, const SystemOperator& A,
                 const StopRule& stop, IterateKeeping keeping);

    void iterateDone(int sweep, const Vector& iterate, double change) override;
    bool wantsResiduals() const override { return true; }
    void residualFormed(int entry, double largest) override;

    // The record, once the solver is done with the run.
    RunRecord finish(StopReason reason) &&;

  private:
    void take(int sweep, const Vector& iterate);
    void estimate(int sweep);

    const SystemOperator& A;
    const Vector& b;
    bool solutionIsOnes;
    bool estimates; // the method is a linear iteration, whose error the changes tell
    RunRecord record;
    History recent; // the last iterates, the latest last: those the estimate reads
    std::optional<ErrorEstimate> before; // the estimate at the sweep before
    std::optional<int> notFinite;        // the first sweep that gave a value not finite
};

} // namespace itersolve
