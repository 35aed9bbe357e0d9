// What is done with a matrix kept as compressed sparse rows.
#pragma once

#include "records/linear_system.h"

#include <cstddef>

namespace itersolve {

// The bytes the matrix's own arrays take.
std::size_t matrixBytes(const SparseMatrix& matrix);

// The same matrix as dense rows (what the plain layout gives).
Matrix denseRows(const SparseMatrix& matrix);

// The same matrix as sparse rows: the entries off the diagonal that are not zero, and the whole
// diagonal, as given.
SparseMatrix sparseRows(const Matrix& matrix);

// Entry (i, j) off the diagonal, zero where it is not stored.
double storedEntry(const SparseMatrix& matrix, int i, int j);

// A·(1, ..., 1): each row's entries added in column order, the diagonal's in its place.
Vector timesOnes(const SparseMatrix& matrix);

} // namespace itersolve
