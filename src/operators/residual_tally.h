// An iterate's residuals as the sweep after it forms them, taken in row order as they come, so
// that a test of the residual needs neither a product of its own nor a vector of them. Only the
// figures that the run's test reads are formed, for each is a few more operations a row.
#pragma once

#include <cmath>

namespace itersolve {

enum class ResidualFigures {
    NONE,    // no residuals formed
    LARGEST, // the largest magnitude, for the test of the largest residual
    SQUARES, // the squares' sum, for the norm's
    BOTH,
};

struct ResidualTally {
    ResidualFigures figures = ResidualFigures::NONE;
    double largest = 0; // the largest magnitude, as largestResidual takes it
    double squares = 0; // the squares added in row order from the first one on
    double sum = 0;     // with the largest alone: the residuals added, so that a nan stays

    template <ResidualFigures formed> void add(double residual)
    {
        if constexpr (formed != ResidualFigures::SQUARES) {
            const double magnitude = std::fabs(residual);
            largest = magnitude > largest ? magnitude : largest;
        }
        if constexpr (formed == ResidualFigures::LARGEST)
            sum += residual;
        if constexpr (formed != ResidualFigures::LARGEST) {
            const double square = residual * residual;
            squares += square;
        }
    }

    // Whether every residual was finite, as far as the sums show: they also overflow where none
    // was not, and then the plain passes serve as they do where one was not. Only for finite
    // residuals are the figures those of the plain passes whatever the processor does with a
    // nan's sign; and only then is the iterate finite, since each value's own row subtracts the
    // diagonal's product with it.
    bool finite() const
    {
        return std::isfinite(largest) && std::isfinite(squares) && std::isfinite(sum);
    }
};

} // namespace itersolve
