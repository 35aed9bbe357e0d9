/*
 * Runs the shared ordered sweep with a finish that changes nothing.
 */
#include "operators/gauss_seidel_sweep.h"

#include "operators/gauss_seidel_order.h"

namespace itersolve {

void sweepGaussSeidel(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    // The row's quotient becomes cur(k) as is; prev(k) is ignored.
    sweepInGaussSeidelOrder(A, b, prev, cur, [](double value, double) { return value; });
}

} // namespace itersolve
