/*
 * Reads a system's entries and reports what they show about its iterations. Finiteness is tested
 * first, because the other tests compare numbers and a NaN would mislead them. The diagonal,
 * dominance and symmetry tests follow, and the factorisation is tried only on a symmetric matrix.
 * Rows and columns are reported from 1.
 */
#include "analysis/matrix_properties.h"

#include <Eigen/Cholesky>
#include <cmath>

namespace itersolve {

namespace {

std::optional<int> firstRowNotFinite(const LinearSystem& system)
{
    const int n = system.A.n();
    for (int i = 0; i < n; ++i) {
        const Row& row = system.A.data[i];
        bool finite = std::isfinite(system.b.data[i]) && std::isfinite(system.x.data[i]);
        for (int j = 0; j < n; ++j)
            finite = finite && std::isfinite(row[j]);
        if (!finite)
            return i + 1;
    }
    return std::nullopt;
}

std::optional<int> firstZeroOnTheDiagonal(const Matrix& A)
{
    for (int i = 0; i < A.n(); ++i)
        if (A.data[i][i] == 0)
            return i + 1;
    return std::nullopt;
}

// Starts from STRICT and only ever lowers the verdict: a failing row ends the scan, while an equal
// one lets it go on, since a later row may still fail and replace dominanceRow.
void judgeDominance(const Matrix& A, MatrixProperties& properties)
{
    properties.dominance = Dominance::STRICT;
    for (int i = 0; i < A.n(); ++i) {
        double others = 0;
        for (int j = 0; j < A.n(); ++j)
            if (j != i)
                others += std::fabs(A.data[i][j]);
        const double diagonal = std::fabs(A.data[i][i]);
        if (diagonal < others) {
            properties.dominance = Dominance::NONE;
            properties.dominanceRow = i + 1;
            return;
        }
        // A row 4, -2, -2 with 4 on the diagonal gives 4 == 4, hence WEAK; later equal rows leave
        // the first one recorded.
        if (diagonal == others && properties.dominance == Dominance::STRICT) {
            properties.dominance = Dominance::WEAK;
            properties.dominanceRow = i + 1;
        }
    }
}

std::optional<std::pair<int, int>> firstAsymmetricEntry(const Matrix& A)
{
    for (int i = 0; i < A.n(); ++i)
        for (int j = i + 1; j < A.n(); ++j)
            if (A.data[i][j] != A.data[j][i])
                return std::pair(i + 1, j + 1);
    return std::nullopt;
}

// The factorisation reads the lower triangle only, so A must already be known to be symmetric.
bool isPositiveDefinite(const Matrix& A)
{
    const int n = A.n();
    Eigen::MatrixXd dense(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            dense(i, j) = A.data[i][j];
    const Eigen::LLT<Eigen::MatrixXd> cholesky(dense);
    return cholesky.info() == Eigen::Success;
}

} // namespace

MatrixProperties propertiesOf(const LinearSystem& system)
{
    MatrixProperties properties;
    properties.notFiniteRow = firstRowNotFinite(system);
    if (properties.notFiniteRow)
        return properties;
    properties.zeroDiagonalRow = firstZeroOnTheDiagonal(system.A);
    judgeDominance(system.A, properties);
    properties.asymmetricEntry = firstAsymmetricEntry(system.A);
    properties.symmetric = !properties.asymmetricEntry;
    if (properties.symmetric)
        properties.positiveDefinite = isPositiveDefinite(system.A);
    return properties;
}

} // namespace itersolve
