// The stop rule's test, sweep by sweep: what it needs of the run it keeps itself (the last few
// iterates, for the estimated error; the residual norms, for the tolerances), so that the solver
// keeps only the iterate it sweeps from.
#pragma once

#include "operators/system_operator.h"
#include "solver/error_estimate.h"
#include "solver/history.h"
#include "solver/stop_reason.h"
#include "solver/stop_rule.h"

#include <optional>

namespace itersolve {

class Stopping {
  public:
    // The operator and b must outlive the stopping rule.
    Stopping(const SystemOperator& A, const Vector& b, const Vector& x0, const StopRule& rule);

    // Why the run ends with `iterate`, whose largest change from the one before is `change`, or
    // none where it goes on: the change test as the iteration has always stopped (no change
    // greater than the precision, a change that is not a number counting as none); the others
    // where their quantity is no greater than the precision, or where the iterate is no longer
    // finite. Then, where the rule has them: the divergence test, and a sweep that changed
    // nothing under the error's and the residual norm's tests.
    // `formed` are the iterate's residuals where the sweep after it formed them; they serve
    // where all are finite, and the plain residual b - A x otherwise, so that the figures are
    // the same either way.
    std::optional<StopReason> reasonToEnd(const Vector& iterate, double change,
                                          const ResidualTally* formed = nullptr);

    // The residual norms where the rule measures them: the initial guess's and the last
    // iterate's.
    std::optional<double> firstResidualNorm() const { return firstNorm; }
    std::optional<double> lastResidualNorm() const { return lastNorm; }

  private:
    bool testMet(const Vector& iterate, double change, const ResidualTally* formed);
    bool errorMet(const Vector& iterate, double change);
    bool diverging() const;

    const SystemOperator& A;
    const Vector& b;
    StopRule rule;
    History recent; // for the estimated error: the last iterates, the initial guess first
    std::optional<ErrorEstimate> before; // the estimate at the sweep before
    std::optional<double> firstNorm;
    std::optional<double> lastNorm;
};

} // namespace itersolve
