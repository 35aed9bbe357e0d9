// How many entries the factors of a sparse matrix will hold, from its pattern alone, before any
// factor is made: so that a factorisation that would not fit in memory is refused before it
// starts, not stopped by the lack of memory half-way.
#pragma once

#include <cstdint>
#include <span>

namespace itersolve {

// A square matrix's pattern by columns: column c's rows are row[start[c] .. start[c + 1]).
struct ColumnPattern {
    std::span<const int> start; // n + 1 offsets
    std::span<const int> row;
};

// The entries of L (its diagonal included) where P A Pᵀ = L D Lᵀ, for A of a symmetric pattern
// (both triangles given) and the order that takes row and column c to newIndex[c].
std::uint64_t choleskyEntries(ColumnPattern A, std::span<const int> newIndex);

// The entries of R (its diagonal included) where (A Q)ᵀ (A Q) = Rᵀ R, for the order Q that takes
// column c to newIndex[c]. Whatever rows partial pivoting swaps, P A Q = L U has L within the
// pattern of Rᵀ and U within that of R (George and Ng), so each holds at most this many.
std::uint64_t normalEquationsEntries(ColumnPattern A, std::span<const int> newIndex);

} // namespace itersolve
