#include "gauss_seidel_sweep.h"

#include "sweep_terms.h"

#include <algorithm>

namespace {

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
