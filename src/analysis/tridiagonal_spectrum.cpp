#include "analysis/tridiagonal_spectrum.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace itersolve {

namespace {

// How many eigenvalues of the tridiagonal matrix T (`alpha` on its diagonal, `beta` beside it)
// lie below x: the negative pivots of T - x I factored as L D L^T (Sylvester's law of inertia).
// A zero pivot is moved off zero by the least amount that keeps the count right.
int eigenvaluesBelow(const std::vector<double>& alpha, const std::vector<double>& beta, double x)
{
    int below = 0;
    double pivot = 1;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const double coupling = i == 0 ? 0 : beta[i - 1] * beta[i - 1] / pivot;
        pivot = alpha[i] - x - coupling;
        if (pivot == 0)
            pivot = -std::numeric_limits<double>::min();
        below += pivot < 0;
    }
    return below;
}

// The k-th least eigenvalue of T (from 0), by bisection between Gershgorin's bounds until the
// interval is a few units in the last place of its ends.
double tridiagonalEigenvalue(const std::vector<double>& alpha, const std::vector<double>& beta,
                             int k, double low, double high)
{
    while (true) {
        const double middle = low + (high - low) / 2;
        if (!(middle > low && middle < high) ||
            high - low <= 4 * std::numeric_limits<double>::epsilon() *
                              std::fmax(std::fabs(low), std::fabs(high)))
            return middle;
        (eigenvaluesBelow(alpha, beta, middle) > k ? high : low) = middle;
    }
}

} // namespace

SpectrumEnds tridiagonalEnds(const std::vector<double>& alpha, const std::vector<double>& beta)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const double radius =
            (i == 0 ? 0 : std::fabs(beta[i - 1])) + (i + 1 < alpha.size() ? std::fabs(beta[i]) : 0);
        low = std::fmin(low, alpha[i] - radius);
        high = std::fmax(high, alpha[i] + radius);
    }
    const int last = static_cast<int>(alpha.size()) - 1;
    return {tridiagonalEigenvalue(alpha, beta, 0, low, high),
            tridiagonalEigenvalue(alpha, beta, last, low, high)};
}

} // namespace itersolve
