// The operator of a system kept as compressed sparse rows.
#pragma once

#include "operators/system_operator.h"

namespace itersolve {

class SparseOperator final : public SystemOperator {
  public:
    // The matrix must outlive the operator.
    explicit SparseOperator(const SparseMatrix& A);

    EngineJob jacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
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
    std::vector<double> largestResiduals(const Vector& b,
                                         std::span<const Vector> iterates) const override;
    const SparseMatrix& compressedRows() const override { return *A_; }

  private:
    const SparseMatrix* A_;
    bool nanCoefficient_; // whether a coefficient is a nan (hasNanCoefficient)
};

} // namespace itersolve
