#include "operators/largest_residuals.h"

#include "platform/processor_features.h"

#include "operators/sparse_blocks.h"
#include "operators/sparse_sweeps.h"
#include "operators/sweep_terms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace itersolve {

namespace {

// Row k's residual, b(k) - (A y)(k), is one chain of subtractions, its columns in order, that
// waits on itself only; rows side by side, one in each lane, fill the processor's adders.

// The block of `ROWS` rows from row k column by column, block[j * ROWS + r] being a(k + r, j),
// so that a column's coefficients of the block lie side by side; rows past n are zeros.
template <int ROWS> std::vector<double> rowBlockByColumn(const Matrix& A, int k)
{
    const int n = A.n();
    std::vector<double> block(static_cast<std::size_t>(n) * ROWS, 0.0);
    for (int r = 0; r < ROWS && k + r < n; ++r)
        for (int j = 0; j < n; ++j)
            block[static_cast<std::size_t>(j) * ROWS + r] = A.data[k + r][j];
    return block;
}

// The residuals of a block's rows for two iterates y[0] and y[1] (which may be the same) into
// residual[0] and residual[1]; bk holds the rows' b(k).
using BlockResiduals = void (*)(const double* block, const double* bk, const double* const y[2],
                                int n, double* const residual[2]);

// Two rows of the block side by side, in a vector that every processor the program is built for
// holds in one register; four of them hold the block, each its own variable so that all stay in
// registers.
using RowPair = double __attribute__((vector_size(2 * sizeof(double))));
constexpr int PAIR_ROWS = 8;

RowPair pairAt(const double* p)
{
    RowPair pair;
    std::memcpy(&pair, p, sizeof pair);
    return pair;
}

// In plain double arithmetic, all rows at once in the lanes, one iterate after the other. A
// scalar operand stands for itself in every lane. The sign of a nan is of no account here: a
// residual is only ever used as a magnitude.
void pairResiduals(const double* block, const double* bk, const double* const y[2], int n,
                   double* const residual[2])
{
    for (int i = 0; i < 2; ++i) {
        RowPair v0 = pairAt(bk), v1 = pairAt(bk + 2), v2 = pairAt(bk + 4), v3 = pairAt(bk + 6);
        const double* a = block;
        for (int j = 0; j < n; ++j, a += PAIR_ROWS) {
            const double yj = y[i][j];
            v0 = v0 - pairAt(a) * yj;
            v1 = v1 - pairAt(a + 2) * yj;
            v2 = v2 - pairAt(a + 4) * yj;
            v3 = v3 - pairAt(a + 6) * yj;
        }
        const RowPair pairs[] = {v0, v1, v2, v3};
        for (int r = 0; r < PAIR_ROWS; ++r)
            residual[i][r] = pairs[r / 2][r % 2];
    }
}

#if defined(__x86_64__)

constexpr int AVX2_ROWS = 16;

// Four 4-lane vectors for each of the two iterates: each column's coefficients are loaded once
// for both, and the eight chains keep both adders busy.
__attribute__((target("avx2"))) void avx2Residuals(const double* a, const double* bk,
                                                   const double* const y[2], int n,
                                                   double* const residual[2])
{
    typedef double Values __attribute__((vector_size(4 * sizeof(double))));
    constexpr int VECTORS = AVX2_ROWS / 4;
    Values v[2][VECTORS];
    std::memcpy(v[0], bk, sizeof v[0]);
    std::memcpy(v[1], bk, sizeof v[1]);
    for (int j = 0; j < n; ++j, a += AVX2_ROWS) {
        const double y0 = y[0][j];
        const double y1 = y[1][j];
        for (std::ptrdiff_t q = 0; q < VECTORS; ++q) {
            Values coefficients;
            std::memcpy(&coefficients, a + q * 4, sizeof coefficients);
            v[0][q] = v[0][q] - coefficients * y0;
            v[1][q] = v[1][q] - coefficients * y1;
        }
    }
    std::memcpy(residual[0], v[0], sizeof v[0]);
    std::memcpy(residual[1], v[1], sizeof v[1]);
}

#endif

// What a block's rows give an iterate: the first magnitude that is not finite, where a row has
// one (`settled`), otherwise the largest. An iterate's largest residual is its blocks', taken in
// order of rows, so blocks may be formed in any order, on any thread.
struct BlockLargest {
    double largest = 0;
    bool settled = false;
};

BlockLargest largestOfBlock(const double* residual, int rows)
{
    const double largest = largestResidual(residual, rows);
    return {largest, !std::isfinite(largest)};
}

void takeBlock(double& largest, bool& settled, const BlockLargest& block)
{
    if (settled)
        return;
    settled = block.settled;
    largest = block.settled ? block.largest : std::max(largest, block.largest);
}

// Iterates are taken this many at a time, so that the blocks' answers stay few however long the
// run.
constexpr std::size_t ITERATES_AT_ONCE = 256;

// The blocks of ROWS rows and a run of iterates [from, to): a block, laid out for the lanes,
// stays in the cache while every iterate passes it, two at a time.
template <int ROWS> struct BlocksOfIterates {
    const Matrix& A;
    const Vector& b;
    std::span<const Vector> history;
    BlockResiduals blockResiduals;
    std::size_t from = 0;
    std::size_t to = 0;
    std::vector<BlockLargest> answers = {}; // block by block, ITERATES_AT_ONCE for each

    int blocks() const { return (A.n() + ROWS - 1) / ROWS; }

    void operator()(int index)
    {
        const int k = index * ROWS;
        const std::vector<double> block = rowBlockByColumn<ROWS>(A, k);
        const int rows = std::min(ROWS, A.n() - k);
        double bk[ROWS] = {};
        for (int r = 0; r < rows; ++r)
            bk[r] = b.data[k + r];
        BlockLargest* const answer =
            answers.data() + static_cast<std::size_t>(index) * ITERATES_AT_ONCE;
        for (std::size_t s = from; s < to; s += 2) {
            const std::size_t t = std::min(s + 1, to - 1);
            double first[ROWS];
            double second[ROWS];
            const double* const y[2] = {history[s].data.data(), history[t].data.data()};
            double* const residual[2] = {first, second};
            blockResiduals(block.data(), bk, y, A.n(), residual);
            answer[s - from] = largestOfBlock(first, rows);
            if (t != s)
                answer[t - from] = largestOfBlock(second, rows);
        }
    }
};

template <int ROWS>
std::vector<double> residualsByBlocks(const Matrix& A, const Vector& b,
                                      std::span<const Vector> history,
                                      BlockResiduals blockResiduals, WorkerTeam* team)
{
    std::vector<double> largest(history.size(), 0.0);
    BlocksOfIterates<ROWS> job{A, b, history, blockResiduals};
    const int blocks = job.blocks();
    job.answers.resize(static_cast<std::size_t>(blocks) * ITERATES_AT_ONCE);
    for (job.from = 0; job.from < history.size(); job.from = job.to) {
        job.to = std::min(job.from + ITERATES_AT_ONCE, history.size());
        runParts(team, job, blocks);
        for (std::size_t s = job.from; s < job.to; ++s) {
            bool settled = false;
            for (int index = 0; index < blocks; ++index)
                takeBlock(
                    largest[s], settled,
                    job.answers[static_cast<std::size_t>(index) * ITERATES_AT_ONCE + s - job.from]);
        }
    }
    return largest;
}

} // namespace

std::vector<ResidualForm> availableResidualForms()
{
    std::vector<ResidualForm> forms{ResidualForm::ROW_PAIRS};
    if (processorHas(ProcessorFeature::AVX2))
        forms.push_back(ResidualForm::AVX2_LANES);
    return forms;
}

std::vector<double> largestResiduals(const Matrix& A, const Vector& b,
                                     std::span<const Vector> history,
                                     [[maybe_unused]] ResidualForm form, WorkerTeam* team)
{
#if defined(__x86_64__)
    if (form == ResidualForm::AVX2_LANES)
        return residualsByBlocks<AVX2_ROWS>(A, b, history, avx2Residuals, team);
#endif
    return residualsByBlocks<PAIR_ROWS>(A, b, history, pairResiduals, team);
}

std::vector<double> largestResiduals(const SparseMatrix& A, const Vector& b,
                                     std::span<const Vector> history, WorkerTeam* team)
{
    std::vector<double> largest;
    largest.reserve(history.size());
    std::vector<double> rows(b.data.size());
    std::vector<BlockLargest> blocks(static_cast<std::size_t>(sparseBlocks(A.n())));
    for (const Vector& iterate : history) {
        const auto part = [&](int block) {
            const SparseRows range = sparseBlock(block, A.n());
            for (int k = range.first; k < range.last; ++k)
                rows[k] = sparseRowResidual(A, b, k, iterate);
            blocks[static_cast<std::size_t>(block)] =
                largestOfBlock(rows.data() + range.first, range.last - range.first);
        };
        runParts(team, part, static_cast<int>(blocks.size()));
        bool settled = false;
        largest.push_back(0);
        for (const BlockLargest& block : blocks)
            takeBlock(largest.back(), settled, block);
    }
    return largest;
}

} // namespace itersolve
