// The operator of a system kept as compressed sparse rows. With a team of threads, Jacobi's
// sweeps (weighted or not), A x and the residuals run a block of rows a part (sparse_blocks.h);
// Gauss-Seidel's and SOR's sweeps, whose rows wait on the rows before them, run whole.
#pragma once

#include "operators/system_operator.h"

#include <vector>

namespace itersolve {

class SparseOperator final : public SystemOperator {
  public:
    // The matrix must outlive the operator, and the team, where one is given, too.
    explicit SparseOperator(const SparseMatrix& A, WorkerTeam* team = nullptr);

    EngineJob jacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                          SweepOutputs outputs) const override;
    EngineJob weightedJacobiSweep(const Vector& b, const Vector& prev, Vector& cur, double weight,
                                  SweepOutputs outputs) const override;
    EngineJob gaussSeidelSweep(const Vector& b, const Vector& prev, Vector& cur,
                               SweepOutputs outputs) const override;
    EngineJob sorSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                       SweepOutputs outputs) const override;
    EngineJob sorBackwardSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                               SweepOutputs outputs) const override;
    bool formsResidualsAhead() const override { return true; }
    void multiply(const Vector& x, Vector& y) const override;
    double rowResidual(const Vector& b, int k, const Vector& y) const override;
    void rowEntries(int k, std::vector<int>& columns, std::vector<double>& values) const override;
    void residual(const Vector& b, const Vector& y, Vector& r) const override;
    std::vector<double> largestResiduals(const Vector& b,
                                         std::span<const Vector> iterates) const override;
    const SparseMatrix& compressedRows() const override { return *A_; }

  private:
    const SparseMatrix* A_;
    bool nanCoefficient_; // whether a coefficient is a nan (hasNanCoefficient)
    // The rows' squares of a sweep on the team that forms the residuals' norm, kept from one
    // sweep to the next: only one sweep of a run is under way at a time.
    mutable std::vector<double> rowSquares_;
};

} // namespace itersolve
