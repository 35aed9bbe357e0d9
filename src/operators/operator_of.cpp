/*
 * Picks the dense or the sparse operator by how the system keeps its matrix, and reads the
 * diagonal out through the same distinction.
 */
#include "operators/operator_of.h"

#include "operators/dense_operator.h"
#include "operators/sparse_operator.h"
#include "platform/engine.h"

namespace itersolve {

std::unique_ptr<SystemOperator> operatorOf(const LinearSystem& system, Engine* threads)
{
    // The sparse team is chosen by the number of nonzeros, the dense one by n.
    if (system.isSparse())
        return std::make_unique<SparseOperator>(system.sparse,
                                                teamForSparse(threads, system.sparse.nonzeros()));
    return std::make_unique<DenseOperator>(system.A, teamFor(threads, system.n()));
}

std::vector<double> diagonalOf(const LinearSystem& system)
{
    // Both lambdas answer a vector by value, as onStoredMatrix joins them in one conditional
    // expression.
    return onStoredMatrix(
        system,
        [](const Matrix& A) {
            std::vector<double> entries(static_cast<std::size_t>(A.n()));
            for (int i = 0; i < A.n(); ++i)
                entries[static_cast<std::size_t>(i)] = A.data[i][i];
            return entries;
        },
        [](const SparseMatrix& A) { return A.diagonal; });
}

} // namespace itersolve
