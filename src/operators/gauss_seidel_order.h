// The sweep in Gauss-Seidel's order, in row blocks that overlap each other's waits: each row
// takes the values already computed in this sweep for the columns before its diagonal, and
// `finish(value, prev(k))` turns the row's value into the new cur(k) before any later row takes
// it (Gauss-Seidel keeps the value as it is; over-relaxation carries it on). Every row keeps its
// order of subtractions, so the bits are those of the plain row loop.
#pragma once

#include "operators/sweep_terms.h"
#include "records/linear_system.h"

#include <algorithm>

namespace itersolve {

// The columns before the block are already final in cur, so the block's rows take them side
// by side; from the block's own columns on, each row needs the one above it finished. The
// block's own values of cur are new, so they always take `product`; `multiply` serves the
// columns before the block (cur) and after each diagonal (prev), as their values allow.
// While a row's chain of subtractions waits on each one, the processor has room for other
// work: the next block's rows (`next`, if any) take their columns before this block, which
// are final, one column every CHAIN_STEPS_PER_COLUMN steps of the chain. `done` columns of
// this block were taken so while the block before waited; answers how many of next's were.
constexpr int CHAIN_STEPS_PER_COLUMN = 4;

template <Multiply multiply, typename Finish>
int gaussSeidelBlock(const Matrix& A, const Vector& prev, Vector& cur, int k, RowBlock& block,
                     int done, RowBlock* next, const Finish& finish)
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
        cur.data[diagonal] = finish(value / row[diagonal], prev.data[diagonal]);
    }
    return nextDone;
}

template <typename Finish>
void sweepInGaussSeidelOrder(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                             const Finish& finish)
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
        done = nanMet ? gaussSeidelBlock<product>(A, prev, cur, k, block, done, nextBlock, finish)
                      : gaussSeidelBlock<productWithNumber>(A, prev, cur, k, block, done, nextBlock,
                                                            finish);
        nanMet = nanMet || hasNan({cur.data.data() + k, BLOCK});
        block = next;
    }
    for (; k < n; ++k)
        cur.data[k] = finish(rowValue(A, b, k, cur, prev), prev.data[k]);
}

} // namespace itersolve
