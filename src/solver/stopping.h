// The stop rule's test, sweep by sweep: what it needs of the run it keeps itself (the last few
// iterates, for the estimated error), so that the solver keeps only the iterate it sweeps from.
#pragma once

#include "records/linear_system.h"
#include "solver/error_estimate.h"
#include "solver/history.h"
#include "solver/stop_rule.h"

#include <optional>

namespace itersolve {

class Stopping {
  public:
    Stopping(const LinearSystem& system, const StopRule& rule);

    // Whether the run ends with `iterate`, whose largest change from the one before is
    // `change`: the change test as the iteration has always stopped (no change greater than
    // the precision, a change that is not a number counting as none); the others where their
    // quantity is no greater than the precision, or where the iterate is no longer finite.
    bool endsWith(const Vector& iterate, double change);

  private:
    bool errorMet(const Vector& iterate, double change);

    const LinearSystem& system;
    StopRule rule;
    History recent; // for the estimated error: the last iterates, the initial guess first
    std::optional<ErrorEstimate> before; // the estimate at the sweep before
};

// The largest residual max |b(k) - (A y)(k)| of an iterate, rows in order; the first that is not
// finite where a row's is not.
double largestResidualOf(const LinearSystem& system, const Vector& y);

} // namespace itersolve
