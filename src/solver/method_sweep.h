// One sweep of an iteration's method, with what the method prepares once for a system: the
// solver's loop and the analysis of the iteration's matrix sweep the same way.
#pragma once

#include "records/linear_system.h"
#include "solver/jacobi_sweep.h"
#include "solver/method.h"

#include <functional>
#include <optional>

namespace itersolve {

struct MethodSweep {
    Iteration iteration;
    JacobiPlan jacobi; // Jacobi's form, and the lanes' copy of A; unused by the other methods
    bool nanCoefficient = false; // of a sparse matrix: whether a coefficient is a nan
};

MethodSweep planSweeps(const Matrix& A, const Iteration& iteration);

// One sweep from prev into cur, which has prev's size. Where `residuals` is given and the sweep
// is Jacobi's in lanes, it receives prev's residual of every row (see sweepJacobi); the other
// sweeps leave it as it is.
void sweepOnce(const MethodSweep& sweeps, const Matrix& A, const Vector& b, const Vector& prev,
               Vector& cur, double* residuals = nullptr);
// The same on sparse rows; answers the largest change of a value, formed in the sweep.
double sweepOnce(const MethodSweep& sweeps, const SparseMatrix& A, const Vector& b,
                 const Vector& prev, Vector& cur);

// The plan and the sweep for the system's matrix, whichever way it is kept.
// The sweep answers the largest change of a value where it forms it.
MethodSweep planSweeps(const LinearSystem& system, const Iteration& iteration);
std::optional<double> sweepSystem(const MethodSweep& sweeps, const LinearSystem& system,
                                  const Vector& prev, Vector& cur, double* residuals = nullptr);
// The same sweep of the system's matrix towards another right-hand side `b`.
std::optional<double> sweepWith(const MethodSweep& sweeps, const LinearSystem& system,
                                const Vector& b, const Vector& prev, Vector& cur,
                                double* residuals = nullptr);

// One sweep of a dense system from prev into cur, begun on a team and finished later, so that
// the caller may take the iterate before meanwhile: Jacobi's lane blocks shared among the team's
// threads (where the plan has the team), any other sweep whole on one of them. Until it is
// finished, prev and cur must stay where they are, and be read only.
class SweepAhead {
  public:
    SweepAhead(const MethodSweep& sweeps, const LinearSystem& system, const Vector& prev,
               Vector& cur, double* residuals, WorkerTeam& team);
    ~SweepAhead(); // finishes the sweep, should the caller not have
    SweepAhead(const SweepAhead&) = delete;
    SweepAhead& operator=(const SweepAhead&) = delete;

    // Takes what no helper has taken of the sweep and returns once all of it is done.
    void finish();

  private:
    WorkerTeam& team_;
    std::function<void(int)> part_;
    bool finished_ = false;
};

} // namespace itersolve
