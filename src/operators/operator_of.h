// The system's operator, in the form that fits how its matrix is kept.
#pragma once

#include "operators/system_operator.h"

#include <memory>
#include <vector>

namespace itersolve {

// Where `threads` is given, a system worth sharing is worked on by them; the bits are the same.
// The system must outlive the operator.
std::unique_ptr<SystemOperator> operatorOf(const LinearSystem& system, Engine* threads = nullptr);

// The one place besides operatorOf that tells how a loaded system's matrix is kept, for what
// reads its entries in their stored form (the shown system, the entries' findings): calls
// dense(A) with its rows or sparse(A) with its compressed rows, and answers what that answers.
template <typename Dense, typename Sparse>
auto onStoredMatrix(const LinearSystem& system, const Dense& dense, const Sparse& sparse)
{
    return system.isSparse() ? sparse(system.sparse) : dense(system.A);
}

// The matrix's diagonal entries, however it is kept.
std::vector<double> diagonalOf(const LinearSystem& system);

} // namespace itersolve
