// What follows a run sweep by sweep: the writer of the iterates and the run's record. The solver
// only computes; whatever is shown or kept of a run is an observer's.
#pragma once

#include "records/linear_system.h"

namespace itersolve {

class SweepObserver {
  public:
    SweepObserver() = default;
    SweepObserver(const SweepObserver&) = delete;
    SweepObserver& operator=(const SweepObserver&) = delete;
    virtual ~SweepObserver() = default;

    // Each iterate the moment its sweep (1 for the first) is over, with its largest change from
    // the iterate before, the value that the stopping rule compared.
    virtual void iterateDone(int sweep, const Vector& iterate, double change) = 0;

    // Whether this observer takes the largest residual of every iterate where the sweeps form
    // them beside their own products (the Jacobi lanes); asked once, before the first sweep.
    virtual bool wantsResiduals() const { return false; }
    // The largest residual (largestResidual) of entry `entry` of the run, 0 being the initial
    // guess: formed during the sweep from that entry, the last entry's once the run is over.
    // Either every entry of a run comes so, in order, or none does.
    virtual void residualFormed(int /*entry*/, double /*largest*/) {}
};

} // namespace itersolve
