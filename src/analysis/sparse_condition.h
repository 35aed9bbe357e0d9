// A's condition number in the 1-norm for a matrix held as sparse rows: ||A||_1 from its columns
// and ||A^-1||_1 estimated by Hager's method as Higham refined it (a few solves with A and A^T,
// never above the true value and rarely much below it), the solves from a sparse LU
// factorisation with partial pivoting and a fill-reducing column order. The factors' fill is
// bounded before anything is factored: whatever rows the pivoting takes, L and U lie within the
// Cholesky factor of (AQ)^T (AQ), whose entries are counted on its elimination tree, at a cost
// within the bound itself.
#pragma once

#include "records/linear_system.h"

#include <cstdint>
#include <optional>

namespace itersolve {

// The most entries the bound may form and count and the factorisation may make (half a
// gigabyte of factors), and the most multiplications it may take: about ten seconds of work.
inline constexpr std::uint64_t MOST_FACTOR_ENTRIES = 20'000'000;
inline constexpr double MOST_FACTOR_WORK = 2e10;

// Why no estimate was made, where none was.
enum class SparseConditionSkip {
    NONE,
    MEMORY, // the factors may take more than the memory left
    WORK,   // the factorisation may take more than MOST_FACTOR_WORK multiplications or
            // MOST_FACTOR_ENTRIES entries
};

struct SparseCondition {
    SparseConditionSkip skip = SparseConditionSkip::NONE;
    double value = 0;              // infinite where A is singular to working precision
    std::uint64_t factorBytes = 0; // where skipped for memory: what the factors may take
};

// A's entries must be finite. `memoryLeft` is what the factors and their solves may take.
SparseCondition sparseCondition(const SparseMatrix& A, std::uint64_t memoryLeft);

} // namespace itersolve
