/*
 * Holds the row loops of the sparse sweeps, products and residuals. Each sweep goes through
 * sparseRowValue, which forms one row's new value and, if asked, the previous iterate's residual
 * in the same pass; a `finish` function then blends the value with the previous one. The runtime
 * choices, which product to use and which figures to form, are settled outside the loops and
 * passed in as template arguments. The forward sweeps and Jacobi's take the cheaper product while
 * it gives the same bits, and the full one otherwise.
 */
#include "operators/sparse_sweeps.h"

#include "operators/sweep_terms.h"

namespace itersolve {

namespace {

// Row k's value from `left` before the diagonal and `right` after it. With `figures`, the same
// pass over the row's entries, which are at hand, adds right's residual of the row to `tally` as
// sparseRowResidual forms it: after the diagonal, with the sweep's own products.
template <Multiply multiply, ResidualFigures figures = ResidualFigures::NONE,
          typename Tally = ResidualTally>
double sparseRowValue(const SparseMatrix& A, double bk, int k, const double* left,
                      const double* right, Tally* tally = nullptr)
{
    // With b = 10, entries -1 on both sides of a diagonal of 4, left 1 before it, and right 0, 2,
    // 3: the value goes 10, 11, 14 and ends as 14 / 4 = 3.5, while the residual goes 10, 10, 2, 5.
    constexpr bool formsResiduals = figures != ResidualFigures::NONE;
    double value = bk;
    double residual = bk;
    // One index runs through both loops: up to upperStart the entries lie before the diagonal,
    // from there on after it.
    std::size_t e = A.rowStart[k];
    for (; e < A.upperStart[k]; ++e) {
        // The value takes left here and the residual takes right, so these entries need two
        // products.
        value = value - multiply(A.value[e], left[A.column[e]]);
        if constexpr (formsResiduals)
            residual = residual - apart(A.value[e] * right[A.column[e]]);
    }
    // Subtracted between the two loops to keep the order of the columns; at another place the
    // rounding could differ from sparseRowResidual's.
    if constexpr (formsResiduals)
        residual = residual - apart(A.diagonal[k] * right[k]);
    for (; e < A.rowStart[k + 1]; ++e) {
        // Past the diagonal both figures read right, so one product serves both.
        const double term = multiply(A.value[e], right[A.column[e]]);
        value = value - term;
        if constexpr (formsResiduals)
            residual = residual - term;
    }
    // `tally` is read only here, so it may stay null where no figures are formed.
    if constexpr (formsResiduals)
        tally->template add<figures>(residual);
    return value / A.diagonal[k];
}

// largestChange's step for one value.
double withChange(double delta, double previous, double current)
{
    // A nan change compares false and leaves delta as it was, so delta alone does not show that a
    // value became a nan.
    const double change = std::fabs(current - previous);
    return change > delta ? change : delta;
}

// Rows [k, n) in Gauss-Seidel's order, finished by `finish`; with the cheaper products, while
// `untilNan`, only until a row's new value is a nan. Answers the row it stopped before. The
// tally is the loop's own meanwhile, so that it stays in registers past the stores of cur.
template <Multiply multiply, ResidualFigures figures, typename Finish>
int gaussSeidelRows(const SparseMatrix& A, const Vector& b, const Vector& prev, Vector& cur, int k,
                    bool untilNan, double& delta, const Finish& finish, ResidualTally& tally)
{
    const int n = A.n();
    ResidualTally rows = tally;
    for (; k < n; ++k) {
        // cur is read before the diagonal, where this sweep has already written it, and prev after
        // it; the tally therefore gets prev's residual.
        const double value = sparseRowValue<multiply, figures>(A, b.data[k], k, cur.data.data(),
                                                               prev.data.data(), &rows);
        cur.data[k] = finish(value, prev.data[k]);
        delta = withChange(delta, prev.data[k], cur.data[k]);
        // The nan is already stored, and the rows after it may multiply it by a nan coefficient. A
        // nan in row 6 makes the answer 7, where the caller goes on with the full product.
        if (untilNan && std::isnan(cur.data[k])) {
            ++k;
            break;
        }
    }
    tally = rows;
    return k;
}

// Where no coefficient is a nan, the cheaper product gives product's bits whatever the
// iterates hold; otherwise only until a value met is a nan.
template <ResidualFigures figures, typename Finish>
double sweepInGaussSeidelOrder(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                               const Vector& prev, Vector& cur, const Finish& finish,
                               ResidualTally& tally)
{
    double delta = 0;
    // The products can differ only where both factors are nans, so prev is searched only if a
    // coefficient is one.
    const bool cheap = !nanCoefficient || !hasNan(prev.data);
    // Without a nan coefficient this pass runs through all rows, and the one below starts at n and
    // does nothing. With a nan on both sides it is skipped, and the one below takes every row.
    const int k = cheap ? gaussSeidelRows<productWithNumber, figures>(
                              A, b, prev, cur, 0, nanCoefficient, delta, finish, tally)
                        : 0;
    // Carries on with the same delta and tally, so the split leaves no trace in the figures.
    gaussSeidelRows<product, figures>(A, b, prev, cur, k, false, delta, finish, tally);
    return delta;
}

// With prev's residuals, the row loop forms them; without, it is the loop it always was.
template <typename Finish>
double sweepSparseInGaussSeidelOrder(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                                     const Vector& prev, Vector& cur, ResidualTally* prevResiduals,
                                     const Finish& finish)
{
    // A fresh tally asks for no figures, so a null prevResiduals ends in the plain loop.
    ResidualTally unused;
    ResidualTally& tally = prevResiduals != nullptr ? *prevResiduals : unused;
    // Turns the runtime choice into a template argument once a sweep, which spares the row loop a
    // test for each entry.
    switch (tally.figures) {
    case ResidualFigures::NONE:
        break;
    case ResidualFigures::LARGEST:
        return sweepInGaussSeidelOrder<ResidualFigures::LARGEST>(A, nanCoefficient, b, prev, cur,
                                                                 finish, tally);
    case ResidualFigures::SQUARES:
        return sweepInGaussSeidelOrder<ResidualFigures::SQUARES>(A, nanCoefficient, b, prev, cur,
                                                                 finish, tally);
    case ResidualFigures::BOTH:
        return sweepInGaussSeidelOrder<ResidualFigures::BOTH>(A, nanCoefficient, b, prev, cur,
                                                              finish, tally);
    }
    return sweepInGaussSeidelOrder<ResidualFigures::NONE>(A, nanCoefficient, b, prev, cur, finish,
                                                          tally);
}

// Rows [first, last) from prev, each value finished by `finish`, whose residuals, with `figures`,
// the same pass adds to `tally`.
template <Multiply multiply, ResidualFigures figures, typename Tally, typename Finish>
double jacobiRows(const SparseMatrix& A, const Vector& b, const Vector& prev, Vector& cur,
                  SparseRows rows, const Finish& finish, Tally& tally)
{
    // Serves as both left and right, which is what makes this Jacobi's sweep: no row sees a value
    // of this sweep. cur must therefore be a different vector from prev.
    const double* y = prev.data.data();
    double delta = 0;
    // A local copy, written back after the loop; for a block's tally that includes the pointer to
    // the next square, which ends just past the block's rows.
    Tally formed = tally;
    for (int k = rows.first; k < rows.last; ++k) {
        const double value = sparseRowValue<multiply, figures>(A, b.data[k], k, y, y, &formed);
        cur.data[k] = finish(value, y[k]);
        delta = withChange(delta, y[k], cur.data[k]);
    }
    tally = formed;
    return delta;
}

// Takes either kind of tally: the whole sweep's, which adds squares up at once, or a block's,
// which stores them row by row.
template <Multiply multiply, typename Tally, typename Finish>
double jacobiRowsForming(const SparseMatrix& A, const Vector& b, const Vector& prev, Vector& cur,
                         SparseRows rows, const Finish& finish, Tally& tally)
{
    switch (tally.figures) {
    case ResidualFigures::NONE:
        break;
    case ResidualFigures::LARGEST:
        return jacobiRows<multiply, ResidualFigures::LARGEST>(A, b, prev, cur, rows, finish, tally);
    case ResidualFigures::SQUARES:
        return jacobiRows<multiply, ResidualFigures::SQUARES>(A, b, prev, cur, rows, finish, tally);
    case ResidualFigures::BOTH:
        return jacobiRows<multiply, ResidualFigures::BOTH>(A, b, prev, cur, rows, finish, tally);
    }
    return jacobiRows<multiply, ResidualFigures::NONE>(A, b, prev, cur, rows, finish, tally);
}

// Jacobi's value as it is.
double unweighted(double value, double) { return value; }

} // namespace

bool jacobiProductsCheap(bool nanCoefficient, const Vector& prev)
{
    // False only if a coefficient and a value of prev are both nans; the search through prev is
    // skipped when no coefficient is one.
    return !(nanCoefficient && hasNan(prev.data));
}

double sweepJacobiSparseRows(const SparseMatrix& A, bool cheap, const Vector& b, const Vector& prev,
                             Vector& cur, SparseRows rows, std::optional<double> weight,
                             BlockTally& tally)
{
    // No weight is not treated as a weight of 1: keep would be 0, and 0 times an infinite previous
    // value is a nan. With a weight of 0.5, a previous 2 and a value of 4 give 1 + 2 = 3.
    if (weight) {
        const double keep = 1 - *weight;
        const auto weighted = [keep, w = *weight](double value, double previous) {
            return sum(apart(keep * previous), apart(w * value));
        };
        return cheap ? jacobiRowsForming<productWithNumber>(A, b, prev, cur, rows, weighted, tally)
                     : jacobiRowsForming<product>(A, b, prev, cur, rows, weighted, tally);
    }
    return cheap ? jacobiRowsForming<productWithNumber>(A, b, prev, cur, rows, unweighted, tally)
                 : jacobiRowsForming<product>(A, b, prev, cur, rows, unweighted, tally);
}

// The diagonal, kept apart, is not searched: the sweeps never pass it to the product that is
// chosen by this answer.
bool hasNanCoefficient(const SparseMatrix& A) { return hasNan(A.value); }

double sweepJacobiSparse(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                         const Vector& prev, Vector& cur, ResidualTally* prevResiduals)
{
    ResidualTally unused;
    ResidualTally& tally = prevResiduals != nullptr ? *prevResiduals : unused;
    // The whole system as one range, so the tally adds the squares in row order by itself.
    const SparseRows rows{0, A.n()};
    if (!jacobiProductsCheap(nanCoefficient, prev))
        return jacobiRowsForming<product>(A, b, prev, cur, rows, unweighted, tally);
    return jacobiRowsForming<productWithNumber>(A, b, prev, cur, rows, unweighted, tally);
}

double sweepGaussSeidelSparse(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                              const Vector& prev, Vector& cur, ResidualTally* prevResiduals)
{
    // The previous value is ignored: Gauss-Seidel keeps the row's value as it is.
    return sweepSparseInGaussSeidelOrder(A, nanCoefficient, b, prev, cur, prevResiduals,
                                         [](double value, double) { return value; });
}

double sweepSorSparse(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                      const Vector& prev, Vector& cur, double omega, ResidualTally* prevResiduals)
{
    // Below omega = 1 the value stops short: at 0.5, a previous 2 and a value of 6 give 1 + 3 = 4.
    const double keep = 1 - omega;
    return sweepSparseInGaussSeidelOrder(A, nanCoefficient, b, prev, cur, prevResiduals,
                                         [keep, omega](double value, double previous) {
                                             return sum(apart(keep * previous),
                                                        apart(omega * value));
                                         });
}

double sweepSorBackwardSparse(const SparseMatrix& A, const Vector& b, const Vector& prev,
                              Vector& cur, double omega)
{
    const double keep = 1 - omega;
    double delta = 0;
    // Last row first, so that cur holds this sweep's values for the columns after k when row k
    // reads them.
    for (int k = A.n() - 1; k >= 0; --k) {
        // prev is now left and cur is right. The full product is used throughout, so no search for
        // nans is needed. No residual is asked for, since it would be formed from right, which is
        // cur here and not prev.
        const double value =
            sparseRowValue<product>(A, b.data[k], k, prev.data.data(), cur.data.data());
        cur.data[k] = sum(apart(keep * prev.data[k]), apart(omega * value));
        delta = withChange(delta, prev.data[k], cur.data[k]);
    }
    return delta;
}

double sparseRowProduct(const SparseMatrix& A, int k, const Vector& x)
{
    // Starting from 0 instead would turn a row whose products are all -0 into +0.
    std::optional<double> value; // none until the row's first product
    const auto add = [&](double a, double xj) {
        const double term = product(a, xj);
        value = value ? sum(*value, term) : term;
    };
    std::size_t e = A.rowStart[k];
    for (; e < A.upperStart[k]; ++e)
        add(A.value[e], x.data[A.column[e]]);
    add(A.diagonal[k], x.data[k]);
    for (; e < A.rowStart[k + 1]; ++e)
        add(A.value[e], x.data[A.column[e]]);
    // Holds a value even for a row without other entries, as the diagonal's product is always
    // added.
    return *value;
}

double sparseRowResidual(const SparseMatrix& A, const Vector& b, int k, const Vector& y)
{
    // Starts from b and subtracts in column order, the diagonal between the two loops;
    // sparseRowValue follows the same order, and a change here must be made there too.
    double residual = b.data[k];
    std::size_t e = A.rowStart[k];
    for (; e < A.upperStart[k]; ++e)
        residual = residual - A.value[e] * y.data[A.column[e]];
    residual = residual - A.diagonal[k] * y.data[k];
    for (; e < A.rowStart[k + 1]; ++e)
        residual = residual - A.value[e] * y.data[A.column[e]];
    return residual;
}

} // namespace itersolve
