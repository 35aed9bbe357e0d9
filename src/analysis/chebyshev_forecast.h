// How fast Chebyshev's semi-iteration converges over an iteration whose matrix has its
// eigenvalues in [a, b], b < 1: after k steps the error is the initial one times a polynomial of
// degree k that is at most 1 / T_k(1 / sigma) on [a, b], T_k the Chebyshev polynomial and
// sigma = (b - a) / (2 - a - b), so the change shrinks asymptotically by
// r = sigma / (1 + sqrt(1 - sigma^2)) a step; for Jacobi's [-rho, rho],
// rho / (1 + sqrt(1 - rho^2)).
#pragma once

#include "analysis/sweep_forecast.h"
#include "methods/method_registry.h"

#include <optional>

namespace itersolve {

// r, the asymptotic factor of a step.
double chebyshevRate(const EigenvalueInterval& spectrum);

// The step whose change is the first within the precision, from the first step's largest change:
// the k-th change taken as the first over T_(k-1)(1 / sigma). Nothing for a precision of 0 or
// less (only an exact fixed point meets it) and for a first change that is not finite; `more`
// past the horizon.
std::optional<SweepForecast> chebyshevSweeps(const EigenvalueInterval& spectrum, double firstChange,
                                             double precision, long long horizon);

} // namespace itersolve
