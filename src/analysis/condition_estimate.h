// How much the rounding of A and b may move the solution: A's condition number in the 1-norm,
// ||A||_1 ||A^-1||_1, estimated by Eigen from an LU factorisation with partial pivoting (a few
// solves beside it, within a small factor of the true one); for sparse rows, from a sparse LU
// factorisation whose fill is bounded first (sparse_condition.h).
#pragma once

#include "analysis/sparse_condition.h"
#include "reading/matrix_market.h"
#include "records/linear_system.h"

#include <cstdint>
#include <optional>

namespace itersolve {

struct ConditionEstimate {
    bool estimated = false; // false: not estimated, for the reason `skip` gives
    double value = 0;       // infinite where A is singular to working precision
    SparseConditionSkip skip = SparseConditionSkip::NONE;
    std::uint64_t factorBytes = 0; // where skipped for memory, what the factors may take
    std::uint64_t memoryLeft = 0;  // and what the memory budget leaves them
};

// A's entries must be finite; `memoryBudget` bounds the memory of the system and a sparse
// factorisation of it together.
ConditionEstimate estimateCondition(const LinearSystem& system,
                                    std::uint64_t memoryBudget = DEFAULT_MEMORY_BUDGET);

// The relative change of x that a rounding of A or b by the unit roundoff 2^-53 may bring about.
double attainableAccuracy(double condition);

} // namespace itersolve
