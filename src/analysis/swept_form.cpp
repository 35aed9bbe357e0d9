#include "analysis/swept_form.h"

#include "analysis/spectral_radius.h"

#include <cstdint>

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

SparseMatrix sparseRows(const Matrix& A, std::size_t entries)
{
    SparseMatrix sparse;
    const int n = A.n();
    sparse.diagonal.reserve(static_cast<std::size_t>(n));
    sparse.upperStart.reserve(static_cast<std::size_t>(n));
    sparse.rowStart.reserve(static_cast<std::size_t>(n) + 1);
    sparse.column.reserve(entries);
    sparse.value.reserve(entries);
    sparse.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        sparse.diagonal.push_back(A.data[k][k]);
        for (int j = 0; j < n; ++j)
            if (j == k)
                sparse.upperStart.push_back(sparse.value.size());
            else if (A.data[k][j] != 0) {
                sparse.column.push_back(static_cast<std::uint32_t>(j));
                sparse.value.push_back(A.data[k][j]);
            }
        sparse.rowStart.push_back(sparse.value.size());
    }
    sparse.storedDiagonals = static_cast<std::size_t>(n);
    return sparse;
}

} // namespace

std::optional<LinearSystem> sparseFormForTheSweeps(const LinearSystem& system)
{
    const int n = system.n();
    if (system.isSparse() || n <= WHOLE_DECOMPOSITION_LIMIT)
        return std::nullopt;
    const std::size_t entries = entriesOffTheDiagonal(system.A);
    const auto square = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    if (4 * (entries + static_cast<std::size_t>(n)) > square)
        return std::nullopt;
    LinearSystem sparse;
    sparse.sparse = sparseRows(system.A, entries);
    sparse.b = system.b;
    sparse.x = system.x;
    sparse.solutionIsOnes = system.solutionIsOnes;
    return sparse;
}

} // namespace itersolve
