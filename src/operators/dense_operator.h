// The operator of a system kept as dense rows, with the team of threads that shares the work of
// a large one.
#pragma once

#include "operators/jacobi_sweep.h"
#include "operators/system_operator.h"

#include <optional>

namespace itersolve {

class DenseOperator final : public SystemOperator {
  public:
    // The matrix must outlive the operator; `team` may be none.
    DenseOperator(const Matrix& A, WorkerTeam* team);

    EngineJob jacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                          SweepOutputs outputs) const override;
    EngineJob gaussSeidelSweep(const Vector& b, const Vector& prev, Vector& cur,
                               SweepOutputs outputs) const override;
    EngineJob sorSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                       SweepOutputs outputs) const override;
    EngineJob sorBackwardSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                               SweepOutputs outputs) const override;
    bool formsJacobiResiduals() const override;
    void multiply(const Vector& x, Vector& y) const override;
    double rowResidual(const Vector& b, int k, const Vector& y) const override;
    double largestResidual(const Vector& b, const Vector& y) const override;
    void rowEntries(int k, std::vector<int>& columns, std::vector<double>& values) const override;
    std::vector<double> largestResiduals(const Vector& b,
                                         std::span<const Vector> iterates) const override;
    const SparseMatrix& compressedRows() const override;

  private:
    // Jacobi's form, and the lanes' copy of A, made when a Jacobi sweep is first asked for.
    const JacobiPlan& jacobi() const;

    const Matrix* A_;
    mutable std::optional<JacobiPlan> jacobi_;
    mutable std::optional<SparseMatrix> compressed_;
};

} // namespace itersolve
