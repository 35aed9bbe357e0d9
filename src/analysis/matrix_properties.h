// What the entries of a system say of its iterations before any eigenvalue is computed.
#pragma once

#include "records/linear_system.h"

#include <optional>
#include <utility>
#include <vector>

namespace itersolve {

inline constexpr int LARGEST_CHOLESKY = 100'000;

enum class Dominance {
    STRICT, // every row's diagonal exceeds the sum of the row's other magnitudes
    WEAK,   // every row's diagonal is at least that sum, some only equal to it
    NONE,   // some row's diagonal is less
};

// What a Cholesky factorisation shows of a symmetric matrix. Its rounding errors are those of a
// matrix within about n·ε·‖A‖ of A, so only a factorisation of A less that much of the identity
// shows A positive definite; one that succeeds only without the margin leaves it open.
enum class Definiteness {
    NOT_CHECKED,     // not symmetric, or past LARGEST_CHOLESKY equations
    SHOWN,           // A less the margin factors: positive definite
    WITHIN_ROUNDING, // A factors, A less the margin does not: its least eigenvalue may be 0
    NOT_POSITIVE,    // A does not factor
};

struct MatrixProperties {
    std::optional<int> notFiniteRow;    // the first row of A, b or x with an entry not finite
    std::optional<int> zeroDiagonalRow; // the first row whose diagonal entry is zero
    Dominance dominance = Dominance::NONE;
    std::optional<int> dominanceRow; // the first row that is not strict (WEAK) or fails (NONE)
    bool symmetric = false;
    std::optional<std::pair<int, int>>
        asymmetricEntry; // the first (row, column) unlike (column, row)
    // Known for a symmetric matrix only, and only up to LARGEST_CHOLESKY equations: a sparse
    // factorisation of more may take minutes and gigabytes.
    Definiteness definiteness = Definiteness::NOT_CHECKED;
    // An ordering vector exists: integers g with g(j) - g(i) = 1 for every entry a(i, j) off the
    // diagonal that is not zero and right of it, -1 for one left of it. Then the eigenvalues of
    // a·L + U / a do not depend on a (L, U the parts below and above the diagonal), so
    // Gauss-Seidel's eigenvalues are the squares of Jacobi's and Young's factor is the best one
    // where Jacobi's are real. Tridiagonal matrices, and block tridiagonal ones whose diagonal
    // blocks are diagonal (the 5-point stencil in natural or red-black order), have one.
    bool consistentlyOrdered = false;
};

// Rows are counted from 1, as the analysis names them. Nothing past the finiteness is looked at
// for a system with an entry that is not finite.
MatrixProperties propertiesOf(const LinearSystem& system);

// The diagonal's entries, if they are all of one sign.
std::optional<std::vector<double>> diagonalOfOneSign(const LinearSystem& system);

} // namespace itersolve
