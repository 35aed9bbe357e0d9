/*
 * Converts between dense and compressed sparse rows and reads the sparse form. The diagonal lives
 * in an array of its own, while the other entries lie row after row in column and value, delimited
 * by rowStart. Within a row, upperStart marks the first entry right of the diagonal. sparseRows
 * appends columns in ascending order, which the search in storedEntry and the summation in
 * timesOnes rely on.
 */
#include "records/sparse_matrix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace itersolve {

std::size_t matrixBytes(const SparseMatrix& matrix)
{
    return matrix.diagonal.size() * sizeof(double) +
           (matrix.rowStart.size() + matrix.upperStart.size()) * sizeof(std::size_t) +
           matrix.column.size() * sizeof(std::uint32_t) + matrix.value.size() * sizeof(double);
}

Matrix denseRows(const SparseMatrix& matrix)
{
    Matrix dense = createMatrix();
    const int n = matrix.n();
    createMatrixRows(dense, n);
    for (int k = 0; k < n; ++k) {
        Row& row = dense.data[k];
        row[k] = matrix.diagonal[k];
        for (std::size_t e = matrix.rowStart[k]; e < matrix.rowStart[k + 1]; ++e)
            row[matrix.column[e]] = matrix.value[e];
    }
    return dense;
}

SparseMatrix sparseRows(const Matrix& matrix)
{
    SparseMatrix sparse;
    const int n = matrix.n();
    sparse.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        const Row& row = matrix.data[k];
        sparse.diagonal.push_back(row[k]);
        // Row 1 holding 5, 7, 0, 2 stores 7 as its diagonal and 5 and 2 under columns 0 and 3; its
        // upperStart is then one past its rowStart. A nan compares unequal to zero and is kept.
        for (int j = 0; j < n; ++j)
            if (j == k)
                sparse.upperStart.push_back(sparse.value.size());
            else if (row[j] != 0) {
                sparse.column.push_back(static_cast<std::uint32_t>(j));
                sparse.value.push_back(row[j]);
            }
        sparse.rowStart.push_back(sparse.value.size());
    }
    sparse.storedDiagonals = static_cast<std::size_t>(n);
    return sparse;
}

double storedEntry(const SparseMatrix& matrix, int i, int j)
{
    const auto begin = matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[i]);
    const auto end = matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[i + 1]);
    // The diagonal is not among these columns, so i == j would answer zero.
    const auto at = std::lower_bound(begin, end, static_cast<std::uint32_t>(j));
    return at != end && *at == static_cast<std::uint32_t>(j)
               ? matrix.value[static_cast<std::size_t>(at - matrix.column.begin())]
               : 0.0;
}

Vector timesOnes(const SparseMatrix& matrix)
{
    const int n = matrix.n();
    Vector sums{std::vector<double>(static_cast<std::size_t>(n))};
    for (int k = 0; k < n; ++k) {
        // Rounding depends on the order: 1e16, a diagonal of 1 and -1e16 add up to 0 in column
        // order, but to 1 with the diagonal last.
        double sum = 0;
        std::size_t e = matrix.rowStart[k];
        for (; e < matrix.upperStart[k]; ++e)
            sum = sum + matrix.value[e];
        sum = sum + matrix.diagonal[k];
        for (; e < matrix.rowStart[k + 1]; ++e)
            sum = sum + matrix.value[e];
        sums.data[k] = sum;
    }
    return sums;
}

} // namespace itersolve
