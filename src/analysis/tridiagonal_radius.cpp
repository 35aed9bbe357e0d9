#include "analysis/tridiagonal_radius.h"

#include "analysis/portable_math.h"
#include "analysis/tridiagonal_spectrum.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace itersolve {

namespace {

// J's entries beside its diagonal, the sign left out (it cancels in their products): `above[i]`
// is a(i, i+1) / a(i, i), `below[i]` a(i+1, i) / a(i+1, i+1). False where A is not tridiagonal.
bool besideTheDiagonal(const SparseMatrix& A, std::vector<double>& above,
                       std::vector<double>& below)
{
    for (int i = 0; i < A.n(); ++i)
        for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e) {
            const int j = static_cast<int>(A.column[e]);
            const double entry = A.value[e] / A.diagonal[i];
            if (A.value[e] == 0)
                continue;
            if (j == i + 1)
                above[static_cast<std::size_t>(i)] = entry;
            else if (j + 1 == i)
                below[static_cast<std::size_t>(j)] = entry;
            else
                return false;
        }
    return true;
}

} // namespace

std::optional<TridiagonalJacobi> tridiagonalJacobi(const SparseMatrix& A)
{
    const auto n = static_cast<std::size_t>(A.n());
    if (n == 0)
        return std::nullopt;
    std::vector<double> above(n - 1, 0.0);
    std::vector<double> below(n - 1, 0.0);
    if (!besideTheDiagonal(A, above, below))
        return std::nullopt;
    std::vector<double> beta(n - 1);
    // The similarity's logarithms: log s(i+1) - log s(i) = log(above / below) / 2 makes
    // s(i) J(i, j) / s(j) symmetric; an uncoupled pair starts a block of its own.
    double logScale = 0;
    double least = 0;
    double largest = 0;
    double logCondition = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double product = above[i] * below[i];
        if (above[i] == 0 && below[i] == 0) {
            beta[i] = 0;
            logScale = least = largest = 0;
            continue;
        }
        if (!(product > 0) || !std::isfinite(product))
            return std::nullopt;
        beta[i] = std::sqrt(product);
        logScale += (portableLog(std::fabs(above[i])) - portableLog(std::fabs(below[i]))) / 2;
        least = std::fmin(least, logScale);
        largest = std::fmax(largest, logScale);
        logCondition = std::fmax(logCondition, largest - least);
    }
    const SpectrumEnds ends = tridiagonalEnds(std::vector<double>(n, 0.0), beta);
    return TridiagonalJacobi{std::fmax(std::fabs(ends.lowest), std::fabs(ends.highest)),
                             logCondition};
}

} // namespace itersolve
