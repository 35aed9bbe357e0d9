// The sweeps on compressed sparse rows: each row subtracts the products of its stored entries
// in column order, as the dense rows subtract theirs, so that where the iterates are finite the
// bits are those of the dense sweep on the same matrix but for the sign of a zero. (The dense row
// subtracts 0 × y for every entry the file left out, which turns a value of -0 into +0.)
#pragma once

#include "operators/residual_tally.h"
#include "records/linear_system.h"

#include <optional>

namespace itersolve {

// Whether a coefficient is not a number: only then can the order of a product's factors show
// (see product), and the sweeps look for nans in the iterates.
bool hasNanCoefficient(const SparseMatrix& A);

// One sweep from prev into cur, which has prev's size; answers the largest change of a value,
// as largestChange would find it, formed while the values are at hand. `nanCoefficient` is
// hasNanCoefficient(A). Given `prevResiduals`, the sweeps add prev's residual of every row to
// its figures, as sparseRowResidual forms it, in the pass that sweeps the row.
double sweepJacobiSparse(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                         const Vector& prev, Vector& cur, ResidualTally* prevResiduals = nullptr);
double sweepGaussSeidelSparse(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                              const Vector& prev, Vector& cur,
                              ResidualTally* prevResiduals = nullptr);
// cur(k) = (1 - omega) prev(k) + omega value, as the dense sweep forms it.
double sweepSorSparse(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                      const Vector& prev, Vector& cur, double omega,
                      ResidualTally* prevResiduals = nullptr);

// Rows [first, last) of a system, a block of those the team's threads share.
struct SparseRows {
    int first = 0;
    int last = 0;
};

// Whether Jacobi's sweep from prev may take the cheaper products (productWithNumber): where no
// coefficient is a nan (`nanCoefficient`, hasNanCoefficient(A)), or no value of prev is.
bool jacobiProductsCheap(bool nanCoefficient, const Vector& prev);

// The rows' share of Jacobi's sweep, each row's value then weighted where `weight` w is given
// (cur(k) = (1 - w) prev(k) + w value, each product rounded on its own, as weighted Jacobi's
// weighting forms it); answers the largest change of the rows' values and adds their
// residuals to `tally`: the bits of the whole sweep's rows. `cheap` is jacobiProductsCheap's
// answer for the whole sweep.
double sweepJacobiSparseRows(const SparseMatrix& A, bool cheap, const Vector& b, const Vector& prev,
                             Vector& cur, SparseRows rows, std::optional<double> weight,
                             BlockTally& tally);

// The same with the rows in the reverse order (see sweepSorBackward), every product formed as
// product does.
double sweepSorBackwardSparse(const SparseMatrix& A, const Vector& b, const Vector& prev,
                              Vector& cur, double omega);

// Row k of A x: its stored products, the diagonal's in its place, added in column order from the
// first one on, each product rounded on its own.
double sparseRowProduct(const SparseMatrix& A, int k, const Vector& x);

// Row k's residual b(k) - (A y)(k): every stored product, the diagonal's in its place,
// subtracted in column order.
double sparseRowResidual(const SparseMatrix& A, const Vector& b, int k, const Vector& y);

} // namespace itersolve
