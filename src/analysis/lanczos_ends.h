// The two ends of a symmetric operator's spectrum by the plain Lanczos recurrence: three vectors
// and two numbers a step, the operator applied once, no basis kept. The restarted,
// reorthogonalised Lanczos of the eigen-libraries keeps a basis of dozens of vectors and works
// it over at every restart, which on the 2-D model problem of 10^5 equations and more (whose
// eigenvalues crowd both ends) costs minutes and settles on nothing; without reorthogonalisation
// the recurrence loses orthogonality once an end has converged, but that only repeats the
// converged values inside the spectrum (they never leave it), so the ends stay right.
#pragma once

#include "analysis/tridiagonal_spectrum.h"

#include <functional>
#include <optional>

namespace itersolve {

// y = S x for n values at x and at y; S must be symmetric.
using SymmetricApply = std::function<void(const double* x, double* y)>;

// When the ends count as found: once the larger magnitude of the two has settled (enough for a
// spectral radius), or once each end has, the smaller one within the same share of the larger
// magnitude (for an interval that holds the spectrum).
enum class Settling { LARGER_MAGNITUDE, BOTH_ENDS };

// The least and the largest eigenvalue of S, from a start vector that is the same on every
// processor; nothing where a value is not finite or the ends did not settle within the steps
// that the size affords.
std::optional<SpectrumEnds> lanczosEnds(int n, const SymmetricApply& S,
                                        Settling settling = Settling::LARGER_MAGNITUDE);

} // namespace itersolve
