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

    // A block's share of the tally (see BlockTally), taken after the blocks before it: the
    // largest and the sum as its rows would have left them; its rows' squares are added apart.
    template <typename Block> void takeBlock(const Block& block)
    {
        largest = block.largest > largest ? block.largest : largest;
        sum += block.sum;
    }

    // The squares of rows formed apart (BlockTally::squares), added in row order, so that the
    // sum is the one the rows would have formed taken one after the other.
    void addSquares(const double* rowSquares, int rows)
    {
        for (int k = 0; k < rows; ++k)
            squares += rowSquares[k];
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

// A block of rows' share of a tally formed by several threads at once, each block on its own: the
// largest magnitude as the tally takes it (a largest is the same whichever rows come first) and
// each row's square into `squares`, which the tally adds in row order once every block is done
// (a sum of squares taken in another order could differ in its last bit). The sum that only
// tells whether a residual was not finite is the block's own: a nan stays a nan in any order,
// and where an overflow of it alone differs the plain passes serve, which give the same figures.
struct BlockTally {
    ResidualFigures figures = ResidualFigures::NONE;
    double largest = 0;
    double sum = 0;
    double* squares = nullptr; // where the block's next row's square goes

    template <ResidualFigures formed> void add(double residual)
    {
        if constexpr (formed != ResidualFigures::SQUARES) {
            const double magnitude = std::fabs(residual);
            largest = magnitude > largest ? magnitude : largest;
        }
        if constexpr (formed == ResidualFigures::LARGEST)
            sum += residual;
        if constexpr (formed != ResidualFigures::LARGEST)
            *squares++ = residual * residual;
    }
};

} // namespace itersolve
