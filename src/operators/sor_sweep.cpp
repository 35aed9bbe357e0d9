/*
 * Relaxes each row's Gauss-Seidel value against the last iterate: with omega = 1.5, a previous 2
 * and a value of 4 give -0.5 × 2 + 1.5 × 4 = 5.
 */
#include "operators/sor_sweep.h"

#include "operators/gauss_seidel_order.h"
#include "operators/sweep_terms.h"

namespace itersolve {

void sweepSor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur, double omega)
{
    const double keep = 1 - omega;
    sweepInGaussSeidelOrder(A, b, prev, cur, [keep, omega](double value, double previous) {
        return sum(apart(keep * previous), apart(omega * value));
    });
}

void sweepSorBackward(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                      double omega)
{
    const double keep = 1 - omega;
    // Going down, cur already holds this sweep's rows after k.
    for (int k = A.n() - 1; k >= 0; --k)
        cur.data[k] = sum(apart(keep * prev.data[k]), apart(omega * rowValue(A, b, k, prev, cur)));
}

} // namespace itersolve
