// How many steps conjugate gradients take, forecast from the condition number κ of the operator
// they work with: in k steps the error's A-norm shrinks at least by 2((√κ − 1)/(√κ + 1))^k,
// which is within a share ε of it after ln(2/ε) / ln((√κ + 1)/(√κ − 1)) steps, about
// ln(2/ε) √κ / 2 for a large κ. This forecast is for the matrix itself; each preconditioner's is
// a file of its own.
#pragma once

#include "records/linear_system.h"

#include <optional>

namespace itersolve {

struct KrylovForecast {
    // Of the operator the method works with: its largest eigenvalue over its least.
    double condition;
    // Nothing for a precision of 0, which only the exact solution meets.
    std::optional<long long> steps;
};

// ln(2/ε) / ln((√κ + 1)/(√κ − 1)), rounded up, at least 1 and at most n: exact arithmetic ends
// by then.
std::optional<long long> conjugateGradientSteps(double condition, double precision, int equations);

// Past this many equations A's own ends are not sought (Lanczos until both ends settle takes
// minutes on a million equations), but where the diagonal is constant: then
// κ(A) = κ(D^-1 A), which Jacobi's preconditioned forecast has.
inline constexpr int LARGEST_PLAIN_LANCZOS = 100'000;
bool plainConditionWithinReach(const LinearSystem& system);

// Conjugate gradients on A itself: κ(A), the same as under Jacobi's splitting where the diagonal
// is constant (`underJacobi`, that forecast, if found); otherwise from A's two ends, by Lanczos
// until both have settled. A must be symmetric, with a positive diagonal and finite entries;
// nothing where Lanczos did not settle or A's least end is not positive.
std::optional<KrylovForecast>
forecastConjugateGradients(const LinearSystem& system,
                           const std::optional<KrylovForecast>& underJacobi, double precision);

} // namespace itersolve
