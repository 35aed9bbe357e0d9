// An iterate's residuals as the sweep after it forms them, taken in row order as they come, so
// that a test of the residual needs neither a product of its own nor a vector of them.
#pragma once

#include <cmath>

namespace itersolve {

struct ResidualTally {
    double largest = 0; // the largest magnitude, as largestResidual takes it
    double squares = 0; // the squares added in row order from the first one on

    void add(double residual)
    {
        const double magnitude = std::fabs(residual);
        largest = magnitude > largest ? magnitude : largest;
        const double square = residual * residual;
        squares += square;
    }

    // Whether every residual was finite (a nan leaves `largest` as it was but not `squares`).
    // Only then are the figures those of the plain passes whatever the processor does with a
    // nan's sign; and only then is the iterate finite, since each value's own row subtracts
    // the diagonal's product with it.
    bool finite() const { return std::isfinite(largest) && !std::isnan(squares); }
};

} // namespace itersolve
