// The ends of a symmetric tridiagonal matrix's spectrum by bisection on its inertia: a pass over
// its entries a step, a few units in the last place in the end, at any size.
#pragma once

#include <vector>

namespace itersolve {

struct SpectrumEnds {
    double lowest;
    double highest;
};

// The least and the largest eigenvalue of the symmetric tridiagonal matrix with `alpha` on its
// diagonal and `beta` beside it (one value fewer); `alpha` must not be empty, and every value
// finite.
SpectrumEnds tridiagonalEnds(const std::vector<double>& alpha, const std::vector<double>& beta);

} // namespace itersolve
