/*
 * Solves single equations for their own unknown and sets up blocks of consecutive rows.
 */
#include "sweep_terms.h"

#include <algorithm>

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
    // With the vector being filled as left, new values count at once, as in Gauss–Seidel.
    for (int j = 0; j < k; ++j)
        value = value - product(row[j], left.data[j]);
    for (int j = k + 1; j < n; ++j)
        value = value - product(row[j], right.data[j]);
    return value / row[k];
}

RowBlock startBlock(const Matrix& A, const Vector& b, int k)
{
    RowBlock block;
    // The pointers refer into A, which must have k + BLOCK rows and keep them.
    for (int r = 0; r < BLOCK; ++r) {
        block.row[r] = A.data[k + r].data();
        block.value[r] = b.data[k + r];
    }
    return block;
}
