// The Euclidean norms of the tolerances: each the square root of the sum of the squares, added
// in index order from the first one on, so that every engine gives the same bits.
#pragma once

#include "operators/residual_tally.h"
#include "operators/system_operator.h"
#include "solver/stop_rule.h"

namespace itersolve {

double euclideanNorm(const Vector& v);
// The same of residuals taken as they came (their squares added in the same order).
double normOf(const ResidualTally& residuals);

// ||b - A x||_2, its rows' residuals as SystemOperator::residual forms them.
double residualNorm(const SystemOperator& A, const Vector& b, const Vector& x);

// What the residual norm's test holds it to: max(rtol ||b||_2, atol).
double normThreshold(const NormTolerances& tolerances, const Vector& b);

// The residual norm's growth a sweep, from `first` to `last` over `sweeps` sweeps: the geometric
// mean of its factors.
double growthPerSweep(double first, double last, int sweeps);

} // namespace itersolve
