// What every sweep is made of, whatever its form: the product rule, the nan scan that decides
// where the cheaper product may serve, a row's value in the plain column order, and rows taken
// a block at a time. Each form keeps every row's order of subtractions, so all give its bits.
#pragma once

#include "records/linear_system.h"

#include <cmath>
#include <span>
#include <vector>

namespace itersolve {

// A product as a value of its own, never merged into the subtraction that takes it. 32-bit
// ARM's VFP unit has a multiply-subtract that rounds like the two operations (so
// -ffp-contract=off leaves it to the compiler) but negates the product first, which turns the
// sign of a nan that the product passes on. Kept in a register of its own, the product is
// subtracted as it is; no instruction is spent on that.
inline double apart(double product)
{
#if defined(__arm__)
    asm("" : "+w"(product));
#endif
    return product;
}

// a(k,j) × y(j). When both factors are not numbers, the processor gives the first one's sign
// and payload, and the compiler may put either first; the coefficient's is taken, so that the
// printed sign of a nan does not depend on how a loop was compiled. Subtraction and division
// need no such rule: their operands cannot be swapped, and the first one's nan wins on every
// processor the program is built for.
inline double product(double a, double y) { return apart(std::isnan(a) ? a : a * y); }

// The same product where y is known not to be a nan: then at most one factor is, and that one
// is the result whichever comes first.
inline double productWithNumber(double a, double y) { return apart(a * y); }

// a + b. When both are not numbers, the processor gives the first one's sign and payload, and
// the compiler may put either first, since the sum is the same either way for every number; the
// first's is taken, so that the printed sign of a nan does not depend on how it was compiled.
inline double sum(double a, double b) { return std::isnan(a) ? a : a + b; }

using Multiply = double (*)(double, double);

// Whether any of the values is not a number: a sweep takes the cheaper products only where
// none is.
bool hasNan(std::span<const double> values);

// Whether every value of the iterate is finite.
bool allFinite(const Vector& vector);

// The largest absolute change of any value; a change that is not a number counts as none.
double largestChange(const Vector& prev, const Vector& cur);

// Row k's value from the values `left` has for the columns before the diagonal and `right` has
// for those after it: b(k) less every off-diagonal product, left of the diagonal first, then
// right of it, in column order, each product rounded on its own; the division comes last.
double rowValue(const Matrix& A, const Vector& b, int k, const Vector& left, const Vector& right);

// Row k's residual b(k) - (A y)(k): every product, the diagonal's included, subtracted in column
// order.
double rowResidual(const Matrix& A, const Vector& b, int k, const Vector& y);

// The largest magnitude of the residuals of an iterate's rows, taken in order: the first one that
// is not finite, where a row has one.
double largestResidual(const double* residuals, int rows);

// Rows are taken BLOCK at a time so that their chains of subtractions, each of which has to
// wait for the one before, overlap. Every row still subtracts its terms in its own order. A
// block multiplies with `multiply`, which is productWithNumber only where the values it
// multiplies with were found free of nans; so a block gives the row loop's bits whatever the
// values are.
inline constexpr int BLOCK = 8;

struct RowBlock {
    const double* row[BLOCK];
    double value[BLOCK];
};

// Rows k to k + BLOCK - 1, each starting from its b(k).
RowBlock startBlock(const Matrix& A, const Vector& b, int k);

// Subtracts columns [from, to) of every row in the block; none of them is a diagonal column.
template <Multiply multiply>
void subtractColumns(RowBlock& block, const double* y, int from, int to)
{
    for (int j = from; j < to; ++j) {
        const double yj = y[j];
        for (int r = 0; r < BLOCK; ++r)
            block.value[r] = block.value[r] - multiply(block.row[r][j], yj);
    }
}

} // namespace itersolve
