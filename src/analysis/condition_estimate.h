// How much the rounding of A and b may move the solution: A's condition number in the 1-norm,
// ||A||_1 ||A^-1||_1, estimated by Eigen from an LU factorisation with partial pivoting (a few
// solves beside it, within a small factor of the true one). Only the dense rows are factored:
// past them a factorisation's fill would cost more than the analysis's sweeps.
#pragma once

#include "records/linear_system.h"

#include <optional>

namespace itersolve {

struct ConditionEstimate {
    bool estimated = false; // false: not estimated, the matrix held as sparse rows
    double value = 0;       // infinite where A is singular to working precision
};

// A's entries must be finite.
ConditionEstimate estimateCondition(const LinearSystem& system);

// The relative change of x that a rounding of A or b by the unit roundoff 2^-53 may bring about.
double attainableAccuracy(double condition);

} // namespace itersolve
