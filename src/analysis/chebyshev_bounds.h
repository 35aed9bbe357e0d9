// Where the eigenvalues of a stationary method's iteration matrix M lie, for Chebyshev's
// semi-iteration over it: found by the Lanczos recurrence from a start that is the same on every
// processor, so that a run takes the same interval, and makes the same iterates, everywhere.
// They are real, and Lanczos applies, where A is symmetric with a diagonal of one sign: Jacobi's M
// is then similar to the symmetric |D|^(1/2) M |D|^(-1/2); SSOR's P^-1 A to the symmetric
// ((2 - omega) / omega) s |D|^(1/2) F A F^T |D|^(1/2), with F = omega (D + omega L)^-1 (a forward
// sweep of over-relaxation from zero, F^T the backward one) and s the diagonal's sign.
#pragma once

#include "analysis/matrix_properties.h"
#include "methods/method_registry.h"
#include "records/linear_system.h"

#include <optional>
#include <string>

namespace itersolve {

struct ChebyshevBounds {
    std::optional<EigenvalueInterval> interval;
    // Why there is none, as a diagnostic ends: "row 1 column 2 differs from its mirror entry".
    std::string refusal;
};

// The interval of M's eigenvalues for the iteration's method `over` (Jacobi or SSOR, at the
// iteration's factor), with highest < 1; none, with the reason, where the entries are not
// finite, the diagonal has a zero or two signs, A is not symmetric, the system is past
// LARGEST_LANCZOS equations, Lanczos does not settle, or M has an eigenvalue of 1 or more (A is
// not definite). Jacobi's interval of a consistently ordered matrix is symmetric about 0.
ChebyshevBounds chebyshevBounds(const LinearSystem& system, const MatrixProperties& properties,
                                const Iteration& iteration);

} // namespace itersolve
