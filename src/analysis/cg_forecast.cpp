/*
 * Turns a condition number into a bound on the steps of conjugate gradients. A forecast already
 * made under Jacobi is handed back where the diagonal is constant; otherwise Lanczos finds both
 * ends of A's spectrum through products with A, and their quotient goes into the step formula. An
 * end that did not settle, or a least one not positive, leaves no forecast.
 */
#include "analysis/cg_forecast.h"

#include "analysis/lanczos_ends.h"
#include "operators/operator_of.h"

#include <algorithm>
#include <cmath>

namespace itersolve {

// With κ = 100, ε = 1e-6: the root is 10, the rate 9/11, and ln(5e-7) / ln(9/11) is about 72.3, so
// 73 steps, or 50 if there are only 50 equations.
std::optional<long long> conjugateGradientSteps(double condition, double precision, int equations)
{
    if (!(precision > 0))
        return std::nullopt;
    const double root = std::sqrt(condition);
    const double rate = (root - 1) / (root + 1);
    const double steps = std::ceil(std::log(precision / 2) / std::log(rate));
    if (!(steps >= 1)) // a rate of 0 (κ = 1), or a precision of 2 or more
        return 1;
    return steps < equations ? static_cast<long long>(steps) : equations;
}

namespace {

bool constantDiagonal(const LinearSystem& system)
{
    const std::vector<double> diagonal = diagonalOf(system);
    return std::ranges::all_of(diagonal, [&](double d) { return d == diagonal.front(); });
}

} // namespace

bool plainConditionWithinReach(const LinearSystem& system)
{
    return system.n() <= LARGEST_PLAIN_LANCZOS || constantDiagonal(system);
}

std::optional<KrylovForecast>
forecastConjugateGradients(const LinearSystem& system,
                           const std::optional<KrylovForecast>& underJacobi, double precision)
{
    if (underJacobi && constantDiagonal(system))
        return underJacobi;
    const std::unique_ptr<SystemOperator> A = operatorOf(system);
    const int n = system.n();
    Vector in{std::vector<double>(static_cast<std::size_t>(n))};
    Vector out = in;
    const std::optional<SpectrumEnds> ends = lanczosEnds(
        n,
        [&](const double* x, double* y) {
            std::copy(x, x + n, in.data.begin());
            A->multiply(in, out);
            std::copy(out.data.begin(), out.data.end(), y);
        },
        Settling::BOTH_ENDS);
    if (!ends || !(ends->lowest > 0))
        return std::nullopt;
    const double condition = ends->highest / ends->lowest;
    return KrylovForecast{condition, conjugateGradientSteps(condition, precision, n)};
}

} // namespace itersolve
