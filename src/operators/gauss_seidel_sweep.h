// The Gauss-Seidel sweep: each row takes the values already computed in this sweep for the
// columns before its diagonal.
#pragma once

#include "records/linear_system.h"

namespace itersolve {

// One sweep from prev into cur, which has prev's size, in row blocks that overlap each other's
// waits; the bits are those of the plain row loop.
void sweepGaussSeidel(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur);

} // namespace itersolve
