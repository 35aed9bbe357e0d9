#include "operators/jacobi_sweep.h"

#include "platform/processor_features.h"

#include "operators/sweep_terms.h"
#include "platform/fresh_pages.h"

#include <algorithm>
#include <cstring>

namespace itersolve {

// Rows side by side in the lanes' layout.
constexpr int LANE_ROWS = 32;

// A copy of A's first n columns in blocks of LANE_ROWS rows, each block stored column by
// column: the coefficients a(k, j) of one column j and the block's rows k lie side by side.
// Rows past n are zeros; the sweep computes them and throws them away. Its pages are fresh
// ones: aligned far beyond the widest vector, so that no load of a lane block straddles two
// cache lines, and taken at once, since a page fault for each would cost more than the copy.
struct ColumnBlocks {
    int n = 0;
    FreshPages pages;

    double* values() const { return static_cast<double*>(pages.get()); }
};

namespace {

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

// The form for every processor: rows in blocks of BLOCK, on A itself.
void sweepJacobiRowBlocks(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    const int n = A.n();
    int k = hasNan(prev.data) ? jacobiBlocks<product>(A, b, prev, cur)
                              : jacobiBlocks<productWithNumber>(A, b, prev, cur);
    for (; k < n; ++k)
        cur.data[k] = rowValue(A, b, k, prev, prev);
}

constexpr std::size_t VECTOR_ALIGNMENT = 64;

#if defined(__x86_64__)

// One block's rows as the lanes start and end: b(k) for every row of the block, and the
// diagonal coefficients the values are divided by at the end (zeros for rows past n).
struct LaneBlock {
    alignas(VECTOR_ALIGNMENT) double value[LANE_ROWS];
    alignas(VECTOR_ALIGNMENT) double diagonal[LANE_ROWS];
    alignas(VECTOR_ALIGNMENT) double residual[LANE_ROWS]; // where the sweep forms them
    const double* columns; // the block's columns, LANE_ROWS coefficients each
    int firstRow;
    int rows; // of the block's rows, those inside the system
};

LaneBlock startLaneBlock(const ColumnBlocks& A, const Vector& b, int firstRow)
{
    LaneBlock block;
    block.columns = A.values() + static_cast<std::size_t>(firstRow) * A.n;
    block.firstRow = firstRow;
    block.rows = std::min(LANE_ROWS, A.n - firstRow);
    for (int r = 0; r < LANE_ROWS; ++r) {
        const bool inside = r < block.rows;
        block.value[r] = inside ? b.data[firstRow + r] : 0.0;
        block.diagonal[r] = inside ? block.columns[(firstRow + r) * LANE_ROWS + r] : 0.0;
    }
    return block;
}

// `WIDTH` doubles side by side, in the compiler's vector type; each function that runs the
// kernel below chooses the instructions its operations become.
template <int WIDTH> struct Lanes {
    typedef double Values __attribute__((vector_size(WIDTH * sizeof(double))));
    typedef long long Masks __attribute__((vector_size(WIDTH * sizeof(double))));
};

// The block's rows in LANE_ROWS / WIDTH vectors of WIDTH lanes. Each lane subtracts its row's
// products in column order; in the block's own columns, the one lane whose diagonal it is keeps
// its value. The products follow the program's rule: where y may hold a nan, a coefficient
// that is one is the product, whatever the processor would pick between two nans. With
// `withResiduals`, every lane also subtracts every product, its diagonal's too, from b(k) in a
// chain of its own: the row's residual for y, at the price of one subtraction more a product,
// while the sweep waits on the matrix coming in from memory. Always inlined, so that it takes
// the instructions of the function it is written into.
template <int WIDTH, bool yMayBeNan, bool withResiduals>
[[gnu::always_inline]] inline void sweepLaneBlock(LaneBlock& block, const double* y, int n)
{
    using Values = typename Lanes<WIDTH>::Values;
    using Masks = typename Lanes<WIDTH>::Masks;
    constexpr int VECTORS = LANE_ROWS / WIDTH;
    Values value[VECTORS];
    std::memcpy(value, block.value, sizeof value);
    Values rest[VECTORS];
    std::memcpy(rest, block.value, sizeof rest);
    Masks laneIndex{};
    for (int lane = 0; lane < WIDTH; ++lane)
        laneIndex[lane] = lane;
    const int diagonalsFrom = block.firstRow;
    const int diagonalsTo = std::min(n, block.firstRow + LANE_ROWS);
    for (int j = 0; j < n; ++j) {
        const double* column = block.columns + static_cast<std::size_t>(j) * LANE_ROWS;
        // A scalar operand stands for itself in every lane; y must not go through arithmetic
        // of its own first (added to zeros, -0 would become +0).
        const double yj = y[j];
        const bool hasDiagonal = j >= diagonalsFrom && j < diagonalsTo;
        for (int q = 0; q < VECTORS; ++q) {
            Values a;
            std::memcpy(&a, column + static_cast<std::ptrdiff_t>(q) * WIDTH, sizeof a);
            Values product = a * yj;
            if constexpr (yMayBeNan)
                product = a != a ? a : product;
            if constexpr (withResiduals)
                rest[q] = rest[q] - product;
            const Values next = value[q] - product;
            if (!hasDiagonal) {
                value[q] = next;
                continue;
            }
            const Masks isDiagonal = laneIndex == j - diagonalsFrom - q * WIDTH;
            value[q] = isDiagonal ? value[q] : next;
        }
    }
    std::memcpy(block.value, value, sizeof value);
    if constexpr (withResiduals)
        std::memcpy(block.residual, rest, sizeof rest);
}

template <bool yMayBeNan, bool withResiduals>
__attribute__((target("avx512f"))) void avx512Block(LaneBlock& block, const double* y, int n)
{
    sweepLaneBlock<8, yMayBeNan, withResiduals>(block, y, n);
}

template <bool yMayBeNan, bool withResiduals>
__attribute__((target("avx2"))) void avx2Block(LaneBlock& block, const double* y, int n)
{
    sweepLaneBlock<4, yMayBeNan, withResiduals>(block, y, n);
}

using LaneBlockSweep = void (*)(LaneBlock&, const double*, int);

template <bool withResiduals> LaneBlockSweep laneBlockSweep(JacobiForm form, bool yMayBeNan)
{
    if (form == JacobiForm::AVX512_LANES)
        return yMayBeNan ? avx512Block<true, withResiduals> : avx512Block<false, withResiduals>;
    return yMayBeNan ? avx2Block<true, withResiduals> : avx2Block<false, withResiduals>;
}

// The lane sweep's blocks, each on whichever thread takes it.
struct LaneSweep {
    const ColumnBlocks& columns;
    const Vector& b;
    const double* y;
    double* into;
    double* residuals;
    LaneBlockSweep sweepBlock;

    int blocks() const { return (columns.n + LANE_ROWS - 1) / LANE_ROWS; }

    void operator()(int index) const
    {
        const int k = index * LANE_ROWS;
        LaneBlock block = startLaneBlock(columns, b, k);
        sweepBlock(block, y, columns.n);
        for (int r = 0; r < block.rows; ++r)
            into[k + r] = block.value[r] / block.diagonal[r];
        if (residuals != nullptr)
            std::copy_n(block.residual, block.rows, residuals + k);
    }
};

LaneSweep laneSweep(const JacobiPlan& plan, const Vector& b, const Vector& prev, Vector& cur,
                    double* residuals)
{
    const bool yMayBeNan = hasNan(prev.data);
    return {*plan.columns,
            b,
            prev.data.data(),
            cur.data.data(),
            residuals,
            residuals != nullptr ? laneBlockSweep<true>(plan.form, yMayBeNan)
                                 : laneBlockSweep<false>(plan.form, yMayBeNan)};
}

#endif

} // namespace

std::vector<JacobiForm> availableJacobiForms()
{
    std::vector<JacobiForm> forms{JacobiForm::ROW_BLOCKS};
    if (processorHas(ProcessorFeature::AVX2))
        forms.push_back(JacobiForm::AVX2_LANES);
    if (processorHas(ProcessorFeature::AVX512F))
        forms.push_back(JacobiForm::AVX512_LANES);
    return forms;
}

JacobiForm bestJacobiForm() { return availableJacobiForms().back(); }

JacobiPlan planJacobi(const Matrix& A, JacobiForm form)
{
    JacobiPlan plan{form, {}};
    if (form == JacobiForm::ROW_BLOCKS)
        return plan;
    const int n = A.n();
    const int blocks = (n + LANE_ROWS - 1) / LANE_ROWS;
    auto columns = std::make_shared<ColumnBlocks>();
    columns->n = n;
    columns->pages =
        takeFreshPages(static_cast<std::size_t>(blocks) * LANE_ROWS * n * sizeof(double));
    // Block by block, column by column: the copy is written in order, and the rows past n keep
    // the pages' zeros.
    double* next = columns->values();
    for (int first = 0; first < n; first += LANE_ROWS) {
        const int rows = std::min(LANE_ROWS, n - first);
        const Row* const block = A.data.data() + first;
        for (int j = 0; j < n; ++j, next += LANE_ROWS)
            for (int r = 0; r < rows; ++r)
                next[r] = block[r][j];
    }
    plan.columns = std::move(columns);
    return plan;
}

void sweepJacobi([[maybe_unused]] const JacobiPlan& plan, const Matrix& A, const Vector& b,
                 const Vector& prev, Vector& cur, double* residuals)
{
#if defined(__x86_64__)
    if (plan.form != JacobiForm::ROW_BLOCKS) {
        const LaneSweep sweep = laneSweep(plan, b, prev, cur, residuals);
        runParts(plan.team, sweep, sweep.blocks());
        return;
    }
#endif
    sweepJacobiRowBlocks(A, b, prev, cur);
    if (residuals != nullptr)
        for (int k = 0; k < A.n(); ++k)
            residuals[k] = rowResidual(A, b, k, prev);
}

LaneSweepJob laneSweepJob([[maybe_unused]] const JacobiPlan& plan, [[maybe_unused]] const Vector& b,
                          [[maybe_unused]] const Vector& prev, [[maybe_unused]] Vector& cur,
                          [[maybe_unused]] double* residuals)
{
#if defined(__x86_64__)
    const LaneSweep sweep = laneSweep(plan, b, prev, cur, residuals);
    return {sweep, sweep.blocks()};
#else
    return {}; // no lane form here
#endif
}

} // namespace itersolve
