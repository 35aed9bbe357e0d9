// Jacobi's spectral radius of a tridiagonal matrix whose Jacobi matrix J = -D^-1 (L + U) is
// diagonally similar to a symmetric one: each product J(i, i+1) J(i+1, i) positive, or both
// entries zero. A tridiagonal matrix's characteristic polynomial depends on its diagonal and
// those products alone, so J has the eigenvalues of the symmetric tridiagonal matrix with 0 on
// its diagonal and their roots beside it: real, and found by bisection to a few units in the last
// place however far from normal J is (upwind convection's J has eigenvectors so ill-conditioned
// that no eigen-method on J itself settles on them).
#pragma once

#include "records/linear_system.h"

#include <optional>

namespace itersolve {

struct TridiagonalJacobi {
    double radius;
    // The natural logarithm of the condition number of the diagonal similarity that makes J
    // symmetric, in each block that J leaves uncoupled: J's powers may take a change to up to
    // that much more than the radius's powers do, for as many sweeps as it takes them to shrink
    // that much (an upwind convection's change, carried downstream before it leaves the domain).
    double logSimilarityCondition;
};

// Nothing where A has an entry off its three middle diagonals that is not zero, or a pair of
// entries whose product in J is not positive (one zero, opposite signs, or out of range). A's
// entries must be finite and its diagonal free of zeros.
std::optional<TridiagonalJacobi> tridiagonalJacobi(const SparseMatrix& A);

} // namespace itersolve
