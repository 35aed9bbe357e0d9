// Gauss-Seidel's splitting, P = D + L: each row takes the values already computed in this sweep
// for the columns before its diagonal.
#include "methods/method_registry.h"
#include "methods/splitting.h"

#include <memory>

namespace itersolve {

namespace {

class GaussSeidelSplitting final : public Splitting {
  public:
    EngineJob sweep(const SystemOperator& A, const Vector& b, const Vector& prev, Vector& cur,
                    SweepOutputs outputs) const override
    {
        return A.gaussSeidelSweep(b, prev, cur, outputs);
    }
    bool formsResidualsAhead(const SystemOperator& A) const override
    {
        return A.formsResidualsAhead();
    }
};

} // namespace

std::unique_ptr<Splitting> gaussSeidelSplitting(const Iteration&)
{
    return std::make_unique<GaussSeidelSplitting>();
}

} // namespace itersolve
