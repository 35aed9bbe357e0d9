#include "iterative_solver.h"

#include <algorithm>
#include <cmath>

namespace {

bool allFinite(const Vector& vector)
{
    return std::all_of(vector.data.begin(), vector.data.end(),
                       [](double value) { return std::isfinite(value); });
}

bool hasNan(const double* values, int count)
{
    return std::any_of(values, values + count, [](double value) { return std::isnan(value); });
}

// a(k,j) × y(j). When both factors are not numbers, the processor gives the first one's sign
// and payload, and the compiler may put either first; the coefficient's is taken, so that the
// printed sign of a nan does not depend on how the loop was compiled.
double product(double a, double y) { return std::isnan(a) ? a : a * y; }

// Row k's value from the values `left` has for the columns before the diagonal and `right`
// has for those after it.
double rowValue(const Matrix& A, const Vector& b, int k, const Vector& left, const Vector& right)
{
    const std::vector<double>& row = A.data[k];
    const int n = A.n();
    double value = b.data[k];
    for (int j = 0; j < k; ++j)
        value = value - product(row[j], left.data[j]);
    for (int j = k + 1; j < n; ++j)
        value = value - product(row[j], right.data[j]);
    return value / row[k];
}

// Rows are taken BLOCK at a time so that their chains of subtractions, each of which has to
// wait for the one before, overlap. Every row still subtracts its terms in its own order. The
// blocks multiply plainly: they run only while the values they multiply with hold no nan, so
// no product meets two of them.
constexpr int BLOCK = 8;

struct RowBlock {
    const double* row[BLOCK];
    double value[BLOCK];
};

RowBlock startBlock(const Matrix& A, const Vector& b, int k)
{
    RowBlock block;
    for (int r = 0; r < BLOCK; ++r) {
        block.row[r] = A.data[k + r].data();
        block.value[r] = b.data[k + r];
    }
    return block;
}

// Subtracts columns [from, to) of every row in the block; none of them is a diagonal column.
void subtractColumns(RowBlock& block, const double* y, int from, int to)
{
    for (int j = from; j < to; ++j) {
        const double yj = y[j];
        for (int r = 0; r < BLOCK; ++r)
            block.value[r] = block.value[r] - block.row[r][j] * yj;
    }
}

void jacobiBlock(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur, int k)
{
    RowBlock block = startBlock(A, b, k);
    const double* y = prev.data.data();
    subtractColumns(block, y, 0, k);
    for (int j = k; j < k + BLOCK; ++j) // the block's own columns: each row skips its diagonal
        for (int r = 0; r < BLOCK; ++r)
            if (k + r != j)
                block.value[r] = block.value[r] - block.row[r][j] * y[j];
    subtractColumns(block, y, k + BLOCK, A.n());
    for (int r = 0; r < BLOCK; ++r)
        cur.data[k + r] = block.value[r] / block.row[r][k + r];
}

// The columns before the block are already final in cur, so the block's rows take them side
// by side; from the block's own columns on, each row needs the one above it finished.
void gaussSeidelBlock(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur, int k)
{
    RowBlock block = startBlock(A, b, k);
    subtractColumns(block, cur.data.data(), 0, k);
    const int n = A.n();
    for (int r = 0; r < BLOCK; ++r) {
        const double* row = block.row[r];
        const int diagonal = k + r;
        double value = block.value[r];
        for (int j = k; j < diagonal; ++j)
            value = value - row[j] * cur.data[j];
        for (int j = diagonal + 1; j < n; ++j)
            value = value - row[j] * prev.data[j];
        cur.data[diagonal] = value / row[diagonal];
    }
}

} // namespace

void sweepJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    const int n = A.n();
    int k = 0;
    if (!hasNan(prev.data.data(), n))
        for (; k + BLOCK <= n; k += BLOCK)
            jacobiBlock(A, b, prev, cur, k);
    for (; k < n; ++k)
        cur.data[k] = rowValue(A, b, k, prev, prev);
}

void sweepGaussSeidel(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    const int n = A.n();
    int k = 0;
    if (!hasNan(prev.data.data(), n))
        for (; k + BLOCK <= n; k += BLOCK) {
            gaussSeidelBlock(A, b, prev, cur, k);
            if (hasNan(cur.data.data() + k, BLOCK)) {
                k += BLOCK;
                break;
            }
        }
    for (; k < n; ++k)
        cur.data[k] = rowValue(A, b, k, cur, prev);
}

double largestChange(const Vector& prev, const Vector& cur)
{
    double delta = 0;
    for (int k = 0; k < cur.n(); ++k)
        delta = std::fmax(delta, std::fabs(cur.data[k] - prev.data[k]));
    return delta;
}

SolveResult solve(Method method, const Matrix& A, const Vector& b, const Vector& x, double e,
                  std::FILE* out)
{
    History history;
    history.reserve(HISTORY_CAPACITY);
    history.push_back(x);
    double delta = 0;
    do {
        if (static_cast<int>(history.size()) == HISTORY_CAPACITY)
            return SolveFailure::NO_CONVERGENCE;
        const Vector& prev = history.back();
        Vector cur{std::vector<double>(prev.data.size())};
        if (method == GAUSS_SEIDEL)
            sweepGaussSeidel(A, b, prev, cur);
        else
            sweepJacobi(A, b, prev, cur);
        delta = largestChange(prev, cur);
        printVector(cur, out);
        history.push_back(std::move(cur));
    } while (delta > e);

    if (!allFinite(history.back()))
        return SolveFailure::NOT_FINITE;
    return history;
}
