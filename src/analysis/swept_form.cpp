/*
 * Converts a dense system to sparse rows when it is large and empty enough for sweeps over the
 * entries to pay, and otherwise returns nothing.
 */
#include "analysis/swept_form.h"

#include "analysis/spectral_radius.h"
#include "records/sparse_matrix.h"

namespace itersolve {

namespace {

std::size_t entriesOffTheDiagonal(const Matrix& A)
{
    std::size_t entries = 0;
    for (int k = 0; k < A.n(); ++k)
        for (int j = 0; j < A.n(); ++j)
            entries += j != k && A.data[k][j] != 0;
    return entries;
}

} // namespace

std::optional<LinearSystem> sparseFormForTheSweeps(const LinearSystem& system)
{
    const int n = system.n();
    if (system.isSparse() || n <= WHOLE_DECOMPOSITION_LIMIT)
        return std::nullopt;
    const std::size_t entries = entriesOffTheDiagonal(system.A);
    const auto square = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    // The diagonal counts as n entries, zero or not. At n = 200 the square is 40000, so up to 9800
    // entries off the diagonal pass.
    if (4 * (entries + static_cast<std::size_t>(n)) > square)
        return std::nullopt;
    LinearSystem sparse;
    sparse.sparse = sparseRows(system.A);
    sparse.b = system.b;
    sparse.x = system.x;
    sparse.solutionIsOnes = system.solutionIsOnes;
    return sparse;
}

} // namespace itersolve
