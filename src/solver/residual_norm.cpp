/*
 * Sums squares unscaled to get norms, either from a vector or from a tally already gathered, and
 * derives the threshold and growth rate from them.
 */
#include "solver/residual_norm.h"

#include <algorithm>
#include <cmath>

namespace itersolve {

double euclideanNorm(const Vector& v)
{
    double squares = 0;
    for (const double value : v.data) {
        const double square = value * value;
        squares += square;
    }
    return std::sqrt(squares);
}

double normOf(const ResidualTally& residuals) { return std::sqrt(residuals.squares); }

double residualNorm(const SystemOperator& A, const Vector& b, const Vector& x)
{
    Vector r;
    A.residual(b, x, r);
    return euclideanNorm(r);
}

double normThreshold(const NormTolerances& tolerances, const Vector& b)
{
    // A zero b makes this 0, leaving the absolute tolerance alone.
    const double relative = tolerances.relative * euclideanNorm(b);
    return std::max(relative, tolerances.absolute);
}

double growthPerSweep(double first, double last, int sweeps)
{
    // Subtracting logarithms avoids a quotient that could overflow: 1 to 0.01 over 2 sweeps gives
    // exp(-4.605 / 2), about 0.1.
    return std::exp((std::log(last) - std::log(first)) / sweeps);
}

} // namespace itersolve
