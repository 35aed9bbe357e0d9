#include "operators/dense_residual.h"

#include "operators/sweep_terms.h"

#include <algorithm>
#include <cmath>

namespace itersolve {

namespace {

// Rows [k, k + rows): b(k) less every product, the diagonal's in its place, in column order;
// the same expression as rowResidual's, so that each row's bits are its.
template <int ROWS>
void blockResiduals(const Matrix& A, const Vector& b, const Vector& y, int k, double* residual)
{
    const double* row[ROWS];
    double value[ROWS];
    for (int r = 0; r < ROWS; ++r) {
        row[r] = A.data[k + r].data();
        value[r] = b.data[k + r];
    }
    const double* x = y.data.data();
    for (int j = 0; j < A.n(); ++j) {
        const double xj = x[j];
        for (int r = 0; r < ROWS; ++r)
            value[r] = value[r] - row[r][j] * xj;
    }
    std::copy_n(value, ROWS, residual);
}

// A block's answer in row order: the first magnitude that is not finite settles the iterate's.
struct BlockLargest {
    double largest = 0;
    bool settled = false;
};

BlockLargest largestOfBlock(const Matrix& A, const Vector& b, const Vector& y, int index)
{
    const int k = index * BLOCK;
    const int rows = std::min(BLOCK, A.n() - k);
    double residual[BLOCK];
    if (rows == BLOCK)
        blockResiduals<BLOCK>(A, b, y, k, residual);
    else
        for (int r = 0; r < rows; ++r)
            residual[r] = rowResidual(A, b, k + r, y);
    const double largest = largestResidual(residual, rows);
    return {largest, !std::isfinite(largest)};
}

} // namespace

double largestDenseResidual(const Matrix& A, const Vector& b, const Vector& y)
{
    const int blocks = (A.n() + BLOCK - 1) / BLOCK;
    double largest = 0;
    for (int index = 0; index < blocks; ++index) {
        const BlockLargest block = largestOfBlock(A, b, y, index);
        if (block.settled)
            return block.largest;
        largest = std::max(largest, block.largest);
    }
    return largest;
}

} // namespace itersolve
