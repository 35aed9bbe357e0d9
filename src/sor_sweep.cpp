/*
 * Overwrites cur with one SOR sweep, row by row, so later rows use the entries just stored.
 */
#include "sor_sweep.h"

#include "sweep_terms.h"

void sweepSor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur, double omega)
{
    const double keep = 1 - omega;
    for (int k = 0; k < A.n(); ++k) {
        const double value = rowValue(A, b, k, cur, prev);
        cur.data[k] = apart(keep * prev.data[k]) + apart(omega * value);
    }
}
