// Successive over-relaxation: the Gauss-Seidel sweep with each new value carried on past (or
// short of) where Gauss-Seidel would put it, by the factor omega.
#pragma once

#include "records/linear_system.h"

namespace itersolve {

// One sweep from prev into cur, which has prev's size: for each row k in order, the value
// Gauss-Seidel forms (this sweep's values before the diagonal, the last sweep's after it, each
// product rounded and subtracted on its own, then the division), and then
// cur(k) = (1 - omega) prev(k) + omega value, each product rounded on its own, the sum last
// (where both terms are nans, the first one's).
// At omega = 1 that is Gauss-Seidel's value, but where prev(k) is not finite (0 × inf is nan)
// and where the value is -0 (0 + -0 is +0).
void sweepSor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur, double omega);

// The same sweep with the rows in the reverse order, last to first: each row's value takes this
// sweep's values after its diagonal and prev's before it (the products still subtracted in
// column order), then cur(k) = (1 - omega) prev(k) + omega value as above. A forward sweep and
// then this one make symmetric SOR.
void sweepSorBackward(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                      double omega);

} // namespace itersolve
