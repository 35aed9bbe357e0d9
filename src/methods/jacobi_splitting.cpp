// Jacobi's splitting, P = D: every row's new value from the last sweep's values alone.
#include "methods/method_registry.h"
#include "methods/splitting.h"

#include <memory>

namespace itersolve {

namespace {

class JacobiSplitting final : public Splitting {
  public:
    EngineJob sweep(const SystemOperator& A, const Vector& b, const Vector& prev, Vector& cur,
                    SweepOutputs outputs) const override
    {
        return A.jacobiSweep(b, prev, cur, outputs);
    }
    bool formsResiduals(const SystemOperator& A) const override { return A.formsJacobiResiduals(); }
    bool formsResidualsAhead(const SystemOperator& A) const override
    {
        return A.formsResidualsAhead();
    }
};

} // namespace

std::unique_ptr<Splitting> jacobiSplitting(const Iteration&)
{
    return std::make_unique<JacobiSplitting>();
}

} // namespace itersolve
