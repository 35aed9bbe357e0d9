/*
 * Runs one sweep of the chosen method, on dense or on sparse rows. A plan is made once per system
 * and then passed to every sweep; the system's storage picks the dense or the sparse path, and the
 * plan's method picks the kernel. A dense sweep can also be started on a team and waited for
 * later, through the same plan.
 */
#include "solver/method_sweep.h"

#include "solver/gauss_seidel_sweep.h"
#include "solver/sor_sweep.h"
#include "solver/sparse_sweeps.h"

namespace itersolve {

MethodSweep planSweeps(const Matrix& A, const Iteration& iteration)
{
    // Only Jacobi pays for a plan of A; the empty one has no team, so a sweep begun ahead with it
    // runs as a single part.
    return {iteration, iteration.method == Method::JACOBI ? planJacobi(A) : JacobiPlan{}};
}

void sweepOnce(const MethodSweep& sweeps, const Matrix& A, const Vector& b, const Vector& prev,
               Vector& cur, double* residuals)
{
    switch (sweeps.iteration.method) {
    case Method::JACOBI:
        sweepJacobi(sweeps.jacobi, A, b, prev, cur, residuals);
        return;
    case Method::GAUSS_SEIDEL:
        sweepGaussSeidel(A, b, prev, cur);
        return;
    case Method::SOR:
        sweepSor(A, b, prev, cur, sweeps.iteration.omega);
        return;
    }
}

double sweepOnce(const MethodSweep& sweeps, const SparseMatrix& A, const Vector& b,
                 const Vector& prev, Vector& cur)
{
    const bool nan = sweeps.nanCoefficient;
    switch (sweeps.iteration.method) {
    case Method::JACOBI:
        return sweepJacobiSparse(A, nan, b, prev, cur);
    case Method::GAUSS_SEIDEL:
        return sweepGaussSeidelSparse(A, nan, b, prev, cur);
    case Method::SOR:
        return sweepSorSparse(A, nan, b, prev, cur, sweeps.iteration.omega);
    }
    return 0;
}

MethodSweep planSweeps(const LinearSystem& system, const Iteration& iteration)
{
    if (!system.isSparse())
        return planSweeps(system.A, iteration);
    // The coefficients are searched for a nan once here, and each sparse sweep is handed the
    // answer.
    return {iteration, {}, hasNanCoefficient(system.sparse)};
}

std::optional<double> sweepWith(const MethodSweep& sweeps, const LinearSystem& system,
                                const Vector& b, const Vector& prev, Vector& cur, double* residuals)
{
    if (system.isSparse())
        return sweepOnce(sweeps, system.sparse, b, prev, cur);
    sweepOnce(sweeps, system.A, b, prev, cur, residuals);
    // The dense kernels report no change, so the caller gets none rather than a zero that would
    // read as converged.
    return std::nullopt;
}

std::optional<double> sweepSystem(const MethodSweep& sweeps, const LinearSystem& system,
                                  const Vector& prev, Vector& cur, double* residuals)
{
    return sweepWith(sweeps, system, system.b, prev, cur, residuals);
}

SweepAhead::SweepAhead(const MethodSweep& sweeps, const LinearSystem& system, const Vector& prev,
                       Vector& cur, double* residuals, WorkerTeam& team)
    : team_(team)
{
    int parts = 1;
    if (sweeps.jacobi.team != nullptr) {
        LaneSweepJob lanes = laneSweepJob(sweeps.jacobi, system.b, prev, cur, residuals);
        part_ = std::move(lanes.part);
        parts = lanes.parts;
    } else {
        // The one part ignores its index and holds references, so the plan, system and both
        // vectors must outlive the sweep.
        part_ = [&sweeps, &system, &prev, &cur, residuals](int) {
            sweepOnce(sweeps, system.A, system.b, prev, cur, residuals);
        };
    }
    team_.start(part_, parts);
}

// Left by an exception (a lack of memory in an observer), the sweep is still waited for, since
// the team's threads use what it refers to; what a part of it threw is dropped then, for the
// exception under way tells of the run's failure already.
SweepAhead::~SweepAhead()
{
    try {
        finish();
    } catch (...) {
    }
}

void SweepAhead::finish()
{
    if (finished_)
        return;
    // Set before the wait: if the wait throws, the destructor's call returns at once instead of
    // waiting a second time.
    finished_ = true;
    team_.finish();
}

} // namespace itersolve
