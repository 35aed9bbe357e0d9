/*
 * Estimates A's condition number and the relative accuracy it leaves attainable. A dense matrix is
 * copied into Eigen, factorised, and its reciprocal estimate inverted; a sparse one goes to the
 * sparse estimator with whatever memory the system itself does not take. The sparse path can be
 * skipped, and then reports why and with what byte counts.
 */
#include "analysis/condition_estimate.h"

#include "analysis/library_failure.h"
#include "operators/operator_of.h"
#include "records/sparse_matrix.h"

#include <Eigen/LU>
#include <cmath>
#include <limits>

namespace itersolve {

namespace {

std::optional<double> reciprocalCondition(const Matrix& A)
{
    const int n = A.n();
    Eigen::MatrixXd dense(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            dense(i, j) = A.data[i][j];
    return nothingIfItFails([&]() -> std::optional<double> {
        const Eigen::PartialPivLU<Eigen::MatrixXd> lu(dense);
        // A zero pivot makes the estimator's solves divide by zero, after which its answer
        // means nothing (it says 1 of diag(1, 0)).
        const Eigen::VectorXd pivots = lu.matrixLU().diagonal();
        // Returning 0 here becomes an infinite condition number in estimateCondition.
        if (!pivots.allFinite() || (pivots.array() == 0).any())
            return 0.0;
        return lu.rcond();
    });
}

} // namespace

namespace {

// What a sparse system's matrix and vectors leave of the budget.
std::uint64_t memoryLeftBeside(const LinearSystem& system, std::uint64_t budget)
{
    const std::uint64_t taken =
        matrixBytes(system.sparse) + 3 * static_cast<std::uint64_t>(system.n()) * sizeof(double);
    // The difference is unsigned, so without the comparison a system larger than the budget would
    // wrap round to a huge allowance.
    return budget > taken ? budget - taken : 0;
}

} // namespace

ConditionEstimate estimateCondition(const LinearSystem& system, std::uint64_t memoryBudget)
{
    return onStoredMatrix(
        system,
        [](const Matrix& A) {
            const std::optional<double> reciprocal = reciprocalCondition(A);
            // No result, 0 and a value not finite all count as singular, so the division below
            // never sees them.
            const bool regular = reciprocal && *reciprocal > 0 && std::isfinite(*reciprocal);
            return ConditionEstimate{true, regular ? 1 / *reciprocal
                                                   : std::numeric_limits<double>::infinity()};
        },
        [&](const SparseMatrix& A) {
            const std::uint64_t left = memoryLeftBeside(system, memoryBudget);
            const SparseCondition sparse = sparseCondition(A, left);
            return ConditionEstimate{sparse.skip == SparseConditionSkip::NONE, sparse.value,
                                     sparse.skip, sparse.factorBytes, left};
        });
}

// A condition of 1e10 gives about 1.1e-6, so roughly six digits of x can be relied on.
double attainableAccuracy(double condition) { return condition * 0x1p-53; }

} // namespace itersolve
