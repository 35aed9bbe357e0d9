/*
 * Forms dense rows' values and residuals, and scans whole iterates. Both row functions start from
 * b(k) and subtract one product at a time, so loop order settles the rounding. The scans treat a
 * nan differently: largestResidual stops at it, largestChange passes over it.
 */
#include "operators/sweep_terms.h"

#include <algorithm>

namespace itersolve {

bool allFinite(const Vector& vector)
{
    return std::all_of(vector.data.begin(), vector.data.end(),
                       [](double value) { return std::isfinite(value); });
}

bool hasNan(std::span<const double> values)
{
    return std::any_of(values.begin(), values.end(),
                       [](double value) { return std::isnan(value); });
}

double rowValue(const Matrix& A, const Vector& b, int k, const Vector& left, const Vector& right)
{
    const Row& row = A.data[k];
    const int n = A.n();
    double value = b.data[k];
    // Splitting the loop at k leaves the diagonal out. With prev as both vectors this gives
    // Jacobi's value; with the iterate being filled as left, Gauss-Seidel's, which needs rows
    // before k done first.
    for (int j = 0; j < k; ++j)
        value = value - product(row[j], left.data[j]);
    for (int j = k + 1; j < n; ++j)
        value = value - product(row[j], right.data[j]);
    return value / row[k];
}

double rowResidual(const Matrix& A, const Vector& b, int k, const Vector& y)
{
    const Row& row = A.data[k];
    double residual = b.data[k];
    for (int j = 0; j < A.n(); ++j)
        residual = residual - row[j] * y.data[j];
    return residual;
}

double largestResidual(const double* residuals, int rows)
{
    double largest = 0;
    for (int k = 0; k < rows; ++k) {
        const double magnitude = std::fabs(residuals[k]);
        // std::max would drop a nan, which compares false: residuals 1, -3, nan give nan here, not
        // 3.
        if (!std::isfinite(magnitude))
            return magnitude;
        largest = std::max(largest, magnitude);
    }
    return largest;
}

// Rows k to k + BLOCK - 1 must exist, and A's rows must stay in place while the block points into
// them.
RowBlock startBlock(const Matrix& A, const Vector& b, int k)
{
    RowBlock block;
    for (int r = 0; r < BLOCK; ++r) {
        block.row[r] = A.data[k + r].data();
        block.value[r] = b.data[k + r];
    }
    return block;
}

double largestChange(const Vector& prev, const Vector& cur)
{
    // As fmax(delta, change) would, without a call for every value: a change that is not a
    // number compares false and leaves delta as it is.
    double delta = 0;
    for (int k = 0; k < cur.n(); ++k) {
        const double change = std::fabs(cur.data[k] - prev.data[k]);
        delta = change > delta ? change : delta;
    }
    return delta;
}

} // namespace itersolve
