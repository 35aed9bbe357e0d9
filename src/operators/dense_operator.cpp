/*
 * Carries out sweeps, products and residuals for a matrix stored as full rows. Each sweep method
 * computes nothing itself: it returns an EngineJob whose parts do the work when run, so the
 * vectors passed by reference must outlive the job. The Jacobi plan and the compressed rows are
 * built on first use and kept in mutable members, which lets const methods fill them.
 */
#include "operators/dense_operator.h"

#include "operators/dense_residual.h"
#include "operators/gauss_seidel_sweep.h"
#include "operators/largest_residuals.h"
#include "operators/sor_sweep.h"
#include "operators/sweep_terms.h"
#include "records/sparse_matrix.h"

namespace itersolve {

DenseOperator::DenseOperator(const Matrix& A, WorkerTeam* team) : SystemOperator(team), A_(&A) {}

const JacobiPlan& DenseOperator::jacobi() const
{
    if (!jacobi_) {
        jacobi_ = planJacobi(*A_);
        if (jacobi_->form != JacobiForm::ROW_BLOCKS)
            jacobi_->team = team(); // the lane forms share their blocks
    }
    return *jacobi_;
}

// Asking this builds the plan if no sweep has yet, since the form is known only from the plan.
bool DenseOperator::formsJacobiResiduals() const { return jacobi().form != JacobiForm::ROW_BLOCKS; }

// The lane forms run a block a part; the row blocks, whose rows are a few microseconds each,
// run whole. Where the lanes do not form the residuals, the row loop forms them.
EngineJob DenseOperator::jacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                                     SweepOutputs outputs) const
{
    const JacobiPlan& plan = jacobi();
    if (plan.form != JacobiForm::ROW_BLOCKS) {
        LaneSweepJob lanes = laneSweepJob(plan, b, prev, cur, outputs.residuals);
        return {lanes.parts, std::move(lanes.part)};
    }
    // The plan is held by reference: jacobi_ is filled once and not replaced, so it stays valid as
    // long as the operator.
    return {1, [this, &plan, &b, &prev, &cur, outputs](int) {
                sweepJacobi(plan, *A_, b, prev, cur, outputs.residuals);
            }};
}

// The outputs are ignored, so the largest change stays unset and StationaryMethod::step computes
// it from the two iterates.
EngineJob DenseOperator::gaussSeidelSweep(const Vector& b, const Vector& prev, Vector& cur,
                                          SweepOutputs) const
{
    return {1, [this, &b, &prev, &cur](int) { sweepGaussSeidel(*A_, b, prev, cur); }};
}

EngineJob DenseOperator::sorSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                                  SweepOutputs) const
{
    return {1, [this, &b, &prev, &cur, omega](int) { sweepSor(*A_, b, prev, cur, omega); }};
}

// x and y must be different vectors, because y's entry k is written while later rows still read x.
void DenseOperator::multiply(const Vector& x, Vector& y) const
{
    const int n = A_->n();
    y.data.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Row& row = A_->data[k];
        double value = product(row[0], x.data[0]);
        for (int j = 1; j < n; ++j)
            value = sum(value, product(row[j], x.data[j]));
        y.data[k] = value;
    }
}

EngineJob DenseOperator::sorBackwardSweep(const Vector& b, const Vector& prev, Vector& cur,
                                          double omega, SweepOutputs) const
{
    return {1, [this, &b, &prev, &cur, omega](int) { sweepSorBackward(*A_, b, prev, cur, omega); }};
}

double DenseOperator::rowResidual(const Vector& b, int k, const Vector& y) const
{
    // The qualification is needed: the plain name would find this member instead of the free
    // function.
    return itersolve::rowResidual(*A_, b, k, y);
}

// Row blocks side by side, where the plain loop would wait on each row's chain in turn.
double DenseOperator::largestResidual(const Vector& b, const Vector& y) const
{
    return largestDenseResidual(*A_, b, y);
}

void DenseOperator::rowEntries(int k, std::vector<int>& columns, std::vector<double>& values) const
{
    columns.clear();
    values.clear();
    const Row& row = A_->data[static_cast<std::size_t>(k)];
    // Columns come out ascending, and the diagonal is kept even when zero: for k = 1 the row (4,
    // 0, 0) gives columns 0, 1 and values 4, 0.
    for (int j = 0; j < A_->n(); ++j)
        if (j == k || row[static_cast<std::size_t>(j)] != 0) {
            columns.push_back(j);
            values.push_back(row[static_cast<std::size_t>(j)]);
        }
}

std::vector<double> DenseOperator::largestResiduals(const Vector& b,
                                                    std::span<const Vector> iterates) const
{
    return itersolve::largestResiduals(*A_, b, iterates, availableResidualForms().back(),
                                       idleTeam());
}

const SparseMatrix& DenseOperator::compressedRows() const
{
    if (!compressed_)
        compressed_ = sparseRows(*A_);
    return *compressed_;
}

} // namespace itersolve
