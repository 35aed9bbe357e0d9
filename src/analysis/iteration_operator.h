// An iteration's matrix M, the map from one sweep's change to the next one's (d_{k+1} = M d_k):
// applied as one sweep of the method with b = 0, in the sweeps' own arithmetic, so that what
// the analysis says of the changes is what the run's sweeps do to them.
#pragma once

#include "methods/method_registry.h"
#include "methods/splitting.h"
#include "records/linear_system.h"

#include <Eigen/Core>
#include <memory>

namespace itersolve {

class IterationOperator {
  public:
    // The system's matrix, dense or sparse, must have no zero on its diagonal and only finite
    // entries, and the iteration's method must declare a linear iteration; the system must
    // outlive the operator.
    IterationOperator(const LinearSystem& system, const Iteration& iteration);

    int n() const { return zero_.n(); }
    const Iteration& iteration() const { return iteration_; }
    const MethodTraits& traits() const { return namesOf(iteration_.method).traits; }

    // y = M x, for n values at x and at y.
    void apply(const double* x, double* y) const;

    // M itself, a column at a time.
    Eigen::MatrixXd dense() const;

  private:
    Iteration iteration_;
    std::unique_ptr<SystemOperator> A_;
    std::unique_ptr<Splitting> splitting_;
    Vector zero_;
    mutable Vector in_;
    mutable Vector out_;
};

// The first sweep's change from the system's initial guess, x_1 - x_0, as the run computes it.
Vector firstChange(const LinearSystem& system, const Iteration& iteration);

} // namespace itersolve
