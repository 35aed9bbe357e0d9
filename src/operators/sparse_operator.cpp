#include "operators/sparse_operator.h"

#include "operators/largest_residuals.h"
#include "operators/sparse_sweeps.h"

namespace itersolve {

namespace {

// A sweep whole, which forms its largest change as it goes.
template <typename Sweep> EngineJob changeFormingJob(SweepOutputs outputs, Sweep sweep)
{
    return {1, [outputs, sweep](int) {
                const double change = sweep();
                if (outputs.change != nullptr)
                    *outputs.change = change;
            }};
}

} // namespace

SparseOperator::SparseOperator(const SparseMatrix& A)
    : A_(&A), nanCoefficient_(hasNanCoefficient(A))
{
}

EngineJob SparseOperator::jacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                                      SweepOutputs outputs) const
{
    return changeFormingJob(outputs, [this, &b, &prev, &cur] {
        return sweepJacobiSparse(*A_, nanCoefficient_, b, prev, cur);
    });
}

EngineJob SparseOperator::gaussSeidelSweep(const Vector& b, const Vector& prev, Vector& cur,
                                           SweepOutputs outputs) const
{
    return changeFormingJob(outputs, [this, &b, &prev, &cur] {
        return sweepGaussSeidelSparse(*A_, nanCoefficient_, b, prev, cur);
    });
}

EngineJob SparseOperator::sorSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                                   SweepOutputs outputs) const
{
    return changeFormingJob(outputs, [this, &b, &prev, &cur, omega] {
        return sweepSorSparse(*A_, nanCoefficient_, b, prev, cur, omega);
    });
}

double SparseOperator::rowResidual(const Vector& b, int k, const Vector& y) const
{
    return sparseRowResidual(*A_, b, k, y);
}

std::vector<double> SparseOperator::largestResiduals(const Vector& b,
                                                     std::span<const Vector> iterates) const
{
    return itersolve::largestResiduals(*A_, b, iterates);
}

} // namespace itersolve
