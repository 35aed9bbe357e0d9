// The sweeps on compressed sparse rows: each row subtracts the products of its stored entries
// in column order, as the dense rows subtract theirs, so that where the iterates are finite the
// bits are those of the dense sweep on the same matrix but for the sign of a zero. (The dense row
// subtracts 0 × y for every entry the file left out, which turns a value of -0 into +0.)
#pragma once

#include "operators/residual_tally.h"
#include "records/linear_system.h"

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

// The same with the rows in the reverse order (see sweepSorBackward), every product formed as
// product does.
double sweepSorBackwardSparse(const SparseMatrix& A, const Vector& b, const Vector& prev,
                              Vector& cur, double omega);

// Row k's residual b(k) - (A y)(k): every stored product, the diagonal's in its place,
// subtracted in column order.
double sparseRowResidual(const SparseMatrix& A, const Vector& b, int k, const Vector& y);

} // namespace itersolve
