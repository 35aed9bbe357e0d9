// A splitting A = P - N of the system's matrix, as a stationary method uses it: a sweep
// x_{k+1} = P^-1 (N x_k + b) in the operator's arithmetic, and, with the same sweep from zero,
// z = P^-1 r, which a preconditioner needs.
#pragma once

#include "operators/system_operator.h"

namespace itersolve {

class Splitting {
  public:
    Splitting() = default;
    Splitting(const Splitting&) = delete;
    Splitting& operator=(const Splitting&) = delete;
    virtual ~Splitting() = default;

    // One sweep from prev into cur, which has prev's size, towards b, as a job for the
    // operator's engine.
    virtual EngineJob sweep(const SystemOperator& A, const Vector& b, const Vector& prev,
                            Vector& cur, SweepOutputs outputs) const = 0;
    // Whether the sweep fills SweepOutputs::residuals.
    virtual bool formsResiduals(const SystemOperator& /*A*/) const { return false; }
    // Whether the sweep fills SweepOutputs::prevResiduals.
    virtual bool formsResidualsAhead(const SystemOperator& /*A*/) const { return false; }

    // z = P^-1 r: the sweep from zero towards r.
    void applyInverse(const SystemOperator& A, const Vector& r, Vector& z) const;

  private:
    mutable Vector zero_; // what the inverse sweeps from, made once for the size asked
};

} // namespace itersolve
