/*
 * Turns each sweep of a sparse system into a job for the engine, and answers products, residuals
 * and row entries directly. Nothing is swept when a job is made: the jobs hold references to b,
 * prev and cur, which must stay in place until the job has run. With a team, Jacobi's jobs have a
 * part per block and share rowSquares_; the other sweeps are jobs of a single part.
 */
#include "operators/sparse_operator.h"

#include "operators/largest_residuals.h"
#include "operators/sparse_blocks.h"
#include "operators/sparse_sweeps.h"
#include "operators/sweep_terms.h"

namespace itersolve {

namespace {

// A sweep whole, which forms its largest change as it goes.
template <typename Sweep> EngineJob changeFormingJob(SweepOutputs outputs, Sweep sweep)
{
    // The outputs are copied into the job, but what they point to must live until it has run.
    return {1, [outputs, sweep](int) {
                const double change = sweep();
                if (outputs.change != nullptr)
                    *outputs.change = change;
            }};
}

} // namespace

// Coefficients are searched for a nan once, here, and every later sweep relies on the answer, so
// the matrix must not change under the operator.
SparseOperator::SparseOperator(const SparseMatrix& A, WorkerTeam* team)
    : SystemOperator(team), A_(&A), nanCoefficient_(hasNanCoefficient(A))
{
}

EngineJob SparseOperator::jacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                                      SweepOutputs outputs) const
{
    // The team's job uses rowSquares_ as its store, so a second such job must not start before the
    // first is done.
    if (team() != nullptr)
        return sharedJacobiSweep(*A_, nanCoefficient_, b, prev, cur, std::nullopt, outputs,
                                 rowSquares_);
    return changeFormingJob(outputs, [this, &b, &prev, &cur, outputs] {
        return sweepJacobiSparse(*A_, nanCoefficient_, b, prev, cur, outputs.prevResiduals);
    });
}

EngineJob SparseOperator::weightedJacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                                              double weight, SweepOutputs outputs) const
{
    // A missing weight and a given one take the same blockwise path; only the finishing of each
    // value differs.
    if (team() != nullptr)
        return sharedJacobiSweep(*A_, nanCoefficient_, b, prev, cur, weight, outputs, rowSquares_);
    return SystemOperator::weightedJacobiSweep(b, prev, cur, weight, outputs);
}

EngineJob SparseOperator::gaussSeidelSweep(const Vector& b, const Vector& prev, Vector& cur,
                                           SweepOutputs outputs) const
{
    return changeFormingJob(outputs, [this, &b, &prev, &cur, outputs] {
        return sweepGaussSeidelSparse(*A_, nanCoefficient_, b, prev, cur, outputs.prevResiduals);
    });
}

EngineJob SparseOperator::sorSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                                   SweepOutputs outputs) const
{
    return changeFormingJob(outputs, [this, &b, &prev, &cur, omega, outputs] {
        return sweepSorSparse(*A_, nanCoefficient_, b, prev, cur, omega, outputs.prevResiduals);
    });
}

void SparseOperator::multiply(const Vector& x, Vector& y) const
{
    const SparseMatrix& A = *A_;
    // Sized before the blocks start, as the threads then write their own rows into it. x must be
    // another vector than y, since every row may read any of x.
    y.data.resize(static_cast<std::size_t>(A.n()));
    forSparseBlocks(idleTeam(), A.n(), [&](SparseRows rows) {
        for (int k = rows.first; k < rows.last; ++k)
            y.data[k] = sparseRowProduct(A, k, x);
    });
}

EngineJob SparseOperator::sorBackwardSweep(const Vector& b, const Vector& prev, Vector& cur,
                                           double omega, SweepOutputs outputs) const
{
    // Hands back the change alone; prev's residuals are not formed by this sweep.
    return changeFormingJob(outputs, [this, &b, &prev, &cur, omega] {
        return sweepSorBackwardSparse(*A_, b, prev, cur, omega);
    });
}

double SparseOperator::rowResidual(const Vector& b, int k, const Vector& y) const
{
    return sparseRowResidual(*A_, b, k, y);
}

// Lists the row with its diagonal put back in its place, for the matrix keeps it apart from the
// other entries. With entries in columns 0 and 5, row 2 comes out as columns 0, 2, 5.
void SparseOperator::rowEntries(int k, std::vector<int>& columns, std::vector<double>& values) const
{
    const auto row = static_cast<std::size_t>(k);
    columns.clear();
    values.clear();
    for (std::size_t e = A_->rowStart[row]; e < A_->rowStart[row + 1]; ++e) {
        // upperStart is the index of the row's first entry after the diagonal, so the diagonal
        // goes in just before it.
        if (e == A_->upperStart[row]) {
            columns.push_back(k);
            values.push_back(A_->diagonal[row]);
        }
        columns.push_back(static_cast<int>(A_->column[e]));
        values.push_back(A_->value[e]);
    }
    // Without entries after the diagonal the loop never reaches upperStart, and the diagonal comes
    // last; this also covers a row that has nothing but its diagonal.
    if (A_->upperStart[row] == A_->rowStart[row + 1]) {
        columns.push_back(k);
        values.push_back(A_->diagonal[row]);
    }
}

void SparseOperator::residual(const Vector& b, const Vector& y, Vector& r) const
{
    // r takes y's size while the loop runs over the matrix's rows, so y must have n values. r must
    // not be y, which other rows still read.
    r.data.resize(y.data.size());
    forSparseBlocks(idleTeam(), A_->n(), [&](SparseRows rows) {
        for (int k = rows.first; k < rows.last; ++k)
            r.data[k] = sparseRowResidual(*A_, b, k, y);
    });
}

std::vector<double> SparseOperator::largestResiduals(const Vector& b,
                                                     std::span<const Vector> iterates) const
{
    // The qualified name reaches the free function; the bare one would find this member.
    return itersolve::largestResiduals(*A_, b, iterates, idleTeam());
}

} // namespace itersolve
