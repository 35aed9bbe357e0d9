/*
 * Picks by method both the one-time preparation and the sweep to run. The plan from planSweeps is
 * passed to every sweepOnce call, together with the matrix it was made from.
 */
#include "solver/method_sweep.h"

#include "solver/gauss_seidel_sweep.h"
#include "solver/sor_sweep.h"

namespace itersolve {

MethodSweep planSweeps(const Matrix& A, const Iteration& iteration)
{
    // The empty plan holds no copy of A, which the other methods never read.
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

} // namespace itersolve
