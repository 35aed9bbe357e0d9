/*
 * Runs Jacobi sweeps on many rows at once with AVX2 or AVX-512, or hands them to the row-block
 * sweep when the plan asks for that. planJacobi copies the matrix once into blocks of LANE_ROWS
 * rows, stored column by column, so that one vector load takes the same column of neighbouring
 * rows. A lane sweep then starts each block from b, subtracts the columns times prev's values, and
 * divides by the diagonal into cur. It reads coefficients from the plan alone, so a changed matrix
 * needs a new plan.
 */
#include "jacobi_lanes.h"

#include "iterative_solver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sys/mman.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The aligned loads and stores below fault on an address that is not a multiple of their vector's
// size, 64 bytes at most.
constexpr std::size_t VECTOR_ALIGNMENT = 64;

// Page-aligned memory, which meets VECTOR_ALIGNMENT; a column takes LANE_ROWS × 8 bytes, 256 for
// 32 rows, so every later column stays aligned too. Throws bad_alloc when the mapping fails.
AlignedValues pagesOfZeros(std::size_t count)
{
    // mmap refuses a length of zero, so an empty system still maps one value.
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(double);
    void* const pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return AlignedValues(static_cast<double*>(pages), UnmapValues{bytes});
}

#if defined(__x86_64__)

bool hasNan(const Vector& vector)
{
    return std::any_of(vector.data.begin(), vector.data.end(),
                       [](double value) { return std::isnan(value); });
}

// One block's rows as the lanes start and end: b(k) for every row of the block, and the
// diagonal coefficients the values are divided by at the end (zeros for rows past n).
struct LaneBlock {
    alignas(VECTOR_ALIGNMENT) double value[LANE_ROWS];
    alignas(VECTOR_ALIGNMENT) double diagonal[LANE_ROWS];
    const double* columns; // the block's columns, LANE_ROWS coefficients each
    int firstRow;
    int rows; // of the block's rows, those inside the system
};

LaneBlock startLaneBlock(const ColumnBlocks& A, const Vector& b, int firstRow)
{
    LaneBlock block;
    // Each earlier block holds LANE_ROWS × n values, which makes the offset firstRow × n: with n =
    // 40, the block from row 32 starts at 1280.
    block.columns = A.values.get() + static_cast<std::size_t>(firstRow) * A.n;
    block.firstRow = firstRow;
    block.rows = std::min(LANE_ROWS, A.n - firstRow);
    for (int r = 0; r < LANE_ROWS; ++r) {
        const bool inside = r < block.rows;
        block.value[r] = inside ? b.data[firstRow + r] : 0.0;
        // With n = 40, row 35 is lane 3 of that block, its diagonal at 35 × 32 + 3 = 1123.
        block.diagonal[r] = inside ? block.columns[(firstRow + r) * LANE_ROWS + r] : 0.0;
    }
    return block;
}

void finishLaneBlock(const LaneBlock& block, Vector& cur)
{
    // Rows past n are left out: their lanes may hold a nan by now, as zero times an infinite y
    // gives one.
    for (int r = 0; r < block.rows; ++r)
        cur.data[block.firstRow + r] = block.value[r] / block.diagonal[r];
}

// The products follow the program's rule: where y may hold a nan, a coefficient that is one
// is the product, whatever the processor would pick between two nans.
template <bool yMayBeNan>
__attribute__((target("avx512f"))) inline __m512d avx512Product(__m512d a, __m512d y)
{
    const __m512d product = _mm512_mul_pd(a, y);
    // Comparing a with itself is unordered just where a is a nan; those lanes take a, the rest the
    // product.
    if constexpr (yMayBeNan)
        return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q), product, a);
    return product;
}

// Four vectors of eight rows each. The block's own columns hold one row's diagonal, which its
// lane skips.
template <bool yMayBeNan>
__attribute__((target("avx512f"))) void avx512Block(LaneBlock& block, const double* y, int n)
{
    constexpr int VECTORS = LANE_ROWS / 8;
    __m512d value[VECTORS];
    for (int q = 0; q < VECTORS; ++q)
        value[q] = _mm512_load_pd(block.value + 8 * q);
    const int diagonalsFrom = block.firstRow;
    const int diagonalsTo = std::min(n, block.firstRow + LANE_ROWS);
    // Columns go in ascending order, as in the row loop, because each subtraction rounds and
    // another order could change the last bits.
    for (int j = 0; j < n; ++j) {
        const double* a = block.columns + static_cast<std::size_t>(j) * LANE_ROWS;
        const __m512d yj = _mm512_set1_pd(y[j]);
        if (j >= diagonalsFrom && j < diagonalsTo) {
            const int lane = j - diagonalsFrom;
            for (int q = 0; q < VECTORS; ++q) {
                // For lane 13, vector 1 gets the mask 0xdf, with bit 5 clear, and the other
                // vectors 0xff. The masked-out lane keeps its old value.
                const auto keep =
                    static_cast<__mmask8>(q == lane / 8 ? ~(1u << (lane % 8)) : 0xffu);
                value[q] =
                    _mm512_mask_sub_pd(value[q], keep, value[q],
                                       avx512Product<yMayBeNan>(_mm512_load_pd(a + 8 * q), yj));
            }
            continue;
        }
        for (int q = 0; q < VECTORS; ++q)
            value[q] =
                _mm512_sub_pd(value[q], avx512Product<yMayBeNan>(_mm512_load_pd(a + 8 * q), yj));
    }
    for (int q = 0; q < VECTORS; ++q)
        _mm512_store_pd(block.value + 8 * q, value[q]);
}

template <bool yMayBeNan>
__attribute__((target("avx2"))) inline __m256d avx2Product(__m256d a, __m256d y)
{
    const __m256d product = _mm256_mul_pd(a, y);
    if constexpr (yMayBeNan)
        return _mm256_blendv_pd(product, a, _mm256_cmp_pd(a, a, _CMP_UNORD_Q));
    return product;
}

// Eight vectors of four rows each; as avx512Block.
template <bool yMayBeNan>
__attribute__((target("avx2"))) void avx2Block(LaneBlock& block, const double* y, int n)
{
    constexpr int VECTORS = LANE_ROWS / 4;
    __m256d value[VECTORS];
    for (int q = 0; q < VECTORS; ++q)
        value[q] = _mm256_load_pd(block.value + 4 * q);
    const __m256d laneIndex = _mm256_setr_pd(0, 1, 2, 3);
    const int diagonalsFrom = block.firstRow;
    const int diagonalsTo = std::min(n, block.firstRow + LANE_ROWS);
    for (int j = 0; j < n; ++j) {
        const double* a = block.columns + static_cast<std::size_t>(j) * LANE_ROWS;
        const __m256d yj = _mm256_set1_pd(y[j]);
        if (j >= diagonalsFrom && j < diagonalsTo) {
            const int lane = j - diagonalsFrom;
            for (int q = 0; q < VECTORS; ++q) {
                // For lane 13, vector 3 compares its indices with 1 and matches its second lane;
                // vector 2 compares with 5 and finds none. The blend below puts the old value back
                // where they match.
                const __m256d keep = _mm256_cmp_pd(
                    laneIndex, _mm256_set1_pd(static_cast<double>(lane - 4 * q)), _CMP_EQ_OQ);
                const __m256d next =
                    _mm256_sub_pd(value[q], avx2Product<yMayBeNan>(_mm256_load_pd(a + 4 * q), yj));
                value[q] = _mm256_blendv_pd(next, value[q], keep);
            }
            continue;
        }
        for (int q = 0; q < VECTORS; ++q)
            value[q] =
                _mm256_sub_pd(value[q], avx2Product<yMayBeNan>(_mm256_load_pd(a + 4 * q), yj));
    }
    for (int q = 0; q < VECTORS; ++q)
        _mm256_store_pd(block.value + 4 * q, value[q]);
}

using LaneBlockSweep = void (*)(LaneBlock&, const double*, int);

// The caller rules out ROW_BLOCKS first, since any form but AVX512_LANES gets the AVX2 code. The
// form must be one the processor supports, or the function returned stops on an illegal
// instruction.
LaneBlockSweep laneBlockSweep(JacobiForm form, bool yMayBeNan)
{
    if (form == JacobiForm::AVX512_LANES)
        return yMayBeNan ? avx512Block<true> : avx512Block<false>;
    return yMayBeNan ? avx2Block<true> : avx2Block<false>;
}

#endif

} // namespace

void UnmapValues::operator()(double* values) const { munmap(values, bytes); }

// The order matters: bestJacobiForm takes the last entry, so wider vectors come later. ROW_BLOCKS
// needs no processor support and keeps the list from being empty.
std::vector<JacobiForm> availableJacobiForms()
{
    std::vector<JacobiForm> forms{JacobiForm::ROW_BLOCKS};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        forms.push_back(JacobiForm::AVX2_LANES);
    if (__builtin_cpu_supports("avx512f"))
        forms.push_back(JacobiForm::AVX512_LANES);
#endif
    return forms;
}

JacobiForm bestJacobiForm() { return availableJacobiForms().back(); }

JacobiPlan planJacobi(const Matrix& A, JacobiForm form)
{
    JacobiPlan plan{form, {}};
    if (form == JacobiForm::ROW_BLOCKS)
        return plan;
    const int n = A.n();
    // Rounded up: 40 rows make 2 blocks, the second with 8 rows of the system and 24 of padding.
    const int blocks = (n + LANE_ROWS - 1) / LANE_ROWS;
    plan.columns.n = n;
    plan.columns.values = pagesOfZeros(static_cast<std::size_t>(blocks) * LANE_ROWS * n);
    // Block by block, column by column: the copy is written in order, and the rows past n keep
    // the pages' zeros.
    double* next = plan.columns.values.get();
    for (int first = 0; first < n; first += LANE_ROWS) {
        const int rows = std::min(LANE_ROWS, n - first);
        const std::vector<double>* const block = A.data.data() + first;
        for (int j = 0; j < n; ++j, next += LANE_ROWS)
            for (int r = 0; r < rows; ++r)
                next[r] = block[r][j];
    }
    return plan;
}

void sweepJacobi([[maybe_unused]] const JacobiPlan& plan, const Matrix& A, const Vector& b,
                 const Vector& prev, Vector& cur)
{
#if defined(__x86_64__)
    if (plan.form != JacobiForm::ROW_BLOCKS) {
        // One scan serves the whole sweep: the blocks multiply by prev's values alone, so a nan
        // written to cur cannot reach a later block.
        const LaneBlockSweep sweepBlock = laneBlockSweep(plan.form, hasNan(prev));
        for (int k = 0; k < plan.columns.n; k += LANE_ROWS) {
            LaneBlock block = startLaneBlock(plan.columns, b, k);
            sweepBlock(block, prev.data.data(), plan.columns.n);
            finishLaneBlock(block, cur);
        }
        return;
    }
#endif
    sweepJacobi(A, b, prev, cur);
}
