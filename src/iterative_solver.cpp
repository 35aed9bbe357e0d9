#include "iterative_solver.h"

#include "jacobi_lanes.h"

#include <algorithm>
#include <cmath>

namespace {

bool allFinite(const Vector& vector)
{
    return std::all_of(vector.data.begin(), vector.data.end(),
                       [](double value) { return std::isfinite(value); });
}

// a(k,j) × y(j). When both factors are not numbers, the processor gives the first one's sign
// and payload, and the compiler may put either first; the coefficient's is taken, so that the
// printed sign of a nan does not depend on how a loop was compiled. Subtraction and division
// need no such rule: their operands cannot be swapped, and the first one's nan wins on every
// processor the program is built for.
double product(double a, double y) { return std::isnan(a) ? a : a * y; }

// The same product where y is known not to be a nan: then at most one factor is, and that one
// is the result whichever comes first.
double productWithNumber(double a, double y) { return a * y; }

using Multiply = double (*)(double, double);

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
// wait for the one before, overlap. Every row still subtracts its terms in its own order. A
// block multiplies with `multiply`, which is productWithNumber only where the values it
// multiplies with were found free of nans; so a block gives the row loop's bits whatever the
// values are.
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
template <Multiply multiply>
void subtractColumns(RowBlock& block, const double* y, int from, int to)
{
    for (int j = from; j < to; ++j) {
        const double yj = y[j];
        for (int r = 0; r < BLOCK; ++r)
            block.value[r] = block.value[r] - multiply(block.row[r][j], yj);
    }
}

// The blocks of a Jacobi sweep, multiplying with `multiply` as prev's values allow.
template <Multiply multiply>
int jacobiBlocks(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    const int n = A.n();
    const double* y = prev.data.data();
    int k = 0;
    for (; k + BLOCK <= n; k += BLOCK) {
        RowBlock block = startBlock(A, b, k);
        subtractColumns<multiply>(block, y, 0, k);
        for (int j = k; j < k + BLOCK; ++j) // the block's own columns: each row skips its diagonal
            for (int r = 0; r < BLOCK; ++r)
                if (k + r != j)
                    block.value[r] = block.value[r] - multiply(block.row[r][j], y[j]);
        subtractColumns<multiply>(block, y, k + BLOCK, n);
        for (int r = 0; r < BLOCK; ++r)
            cur.data[k + r] = block.value[r] / block.row[r][k + r];
    }
    return k;
}

// The columns before the block are already final in cur, so the block's rows take them side
// by side; from the block's own columns on, each row needs the one above it finished. The
// block's own values of cur are new, so they always take `product`; `multiply` serves the
// columns before the block (cur) and after each diagonal (prev), as their values allow.
// While a row's chain of subtractions waits on each one, the processor has room for other
// work: the next block's rows (`next`, if any) take their columns before this block, which
// are final, one column every CHAIN_STEPS_PER_COLUMN steps of the chain. `done` columns of
// this block were taken so while the block before waited; answers how many of next's were.
constexpr int CHAIN_STEPS_PER_COLUMN = 4;

template <Multiply multiply>
int gaussSeidelBlock(const Matrix& A, const Vector& prev, Vector& cur, int k, RowBlock& block,
                     int done, RowBlock* next)
{
    const double* y = cur.data.data();
    subtractColumns<multiply>(block, y, done, k);
    const int n = A.n();
    int nextDone = 0;
    for (int r = 0; r < BLOCK; ++r) {
        const double* row = block.row[r];
        const int diagonal = k + r;
        double value = block.value[r];
        for (int j = k; j < diagonal; ++j)
            value = value - product(row[j], y[j]);
        for (int j = diagonal + 1; j < k + BLOCK; ++j)
            value = value - multiply(row[j], prev.data[j]);
        int j = k + BLOCK;
        if (next != nullptr) {
            double nextValue[BLOCK];
            std::copy_n(next->value, BLOCK, nextValue);
            for (; j + CHAIN_STEPS_PER_COLUMN <= n && nextDone < k; ++nextDone) {
                for (int step = 0; step < CHAIN_STEPS_PER_COLUMN; ++step, ++j)
                    value = value - multiply(row[j], prev.data[j]);
                const double yj = y[nextDone];
                for (int h = 0; h < BLOCK; ++h)
                    nextValue[h] = nextValue[h] - multiply(next->row[h][nextDone], yj);
            }
            std::copy_n(nextValue, BLOCK, next->value);
        }
        for (; j < n; ++j)
            value = value - multiply(row[j], prev.data[j]);
        cur.data[diagonal] = value / row[diagonal];
    }
    return nextDone;
}

} // namespace

void sweepJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    const int n = A.n();
    int k = hasNan(prev.data) ? jacobiBlocks<product>(A, b, prev, cur)
                              : jacobiBlocks<productWithNumber>(A, b, prev, cur);
    for (; k < n; ++k)
        cur.data[k] = rowValue(A, b, k, prev, prev);
}

void sweepGaussSeidel(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    const int n = A.n();
    bool nanMet = hasNan(prev.data);
    int k = 0;
    RowBlock block = n >= BLOCK ? startBlock(A, b, 0) : RowBlock{};
    int done = 0;
    for (; k + BLOCK <= n; k += BLOCK) {
        const bool nextIsBlock = k + 2 * BLOCK <= n;
        RowBlock next = nextIsBlock ? startBlock(A, b, k + BLOCK) : RowBlock{};
        RowBlock* const nextBlock = nextIsBlock ? &next : nullptr;
        done = nanMet
                   ? gaussSeidelBlock<product>(A, prev, cur, k, block, done, nextBlock)
                   : gaussSeidelBlock<productWithNumber>(A, prev, cur, k, block, done, nextBlock);
        nanMet = nanMet || hasNan({cur.data.data() + k, BLOCK});
        block = next;
    }
    for (; k < n; ++k)
        cur.data[k] = rowValue(A, b, k, cur, prev);
}

bool hasNan(std::span<const double> values)
{
    return std::any_of(values.begin(), values.end(),
                       [](double value) { return std::isnan(value); });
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
    SolveResult result;
    History& history = result.history;
    history.reserve(HISTORY_CAPACITY);
    history.push_back(x);
    const JacobiPlan jacobi = method == JACOBI ? planJacobi(A) : JacobiPlan{};
    double delta = 0;
    do {
        if (static_cast<int>(history.size()) == HISTORY_CAPACITY) {
            result.failure = SolveFailure::NO_CONVERGENCE;
            return result;
        }
        const Vector& prev = history.back();
        Vector cur{std::vector<double>(prev.data.size())};
        if (method == GAUSS_SEIDEL)
            sweepGaussSeidel(A, b, prev, cur);
        else
            sweepJacobi(jacobi, A, b, prev, cur);
        delta = largestChange(prev, cur);
        printVector(cur, out);
        std::fflush(out); // each iterate is seen the moment it exists
        history.push_back(std::move(cur));
    } while (delta > e);

    if (!allFinite(history.back()))
        result.failure = SolveFailure::NOT_FINITE;
    return result;
}
