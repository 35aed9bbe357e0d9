// Weighted Jacobi: Jacobi's value carried only part of the way (or past it), by the weight w.
#include "methods/method_registry.h"
#include "methods/splitting.h"

#include <memory>

namespace itersolve {

namespace {

class WeightedJacobiSplitting final : public Splitting {
  public:
    explicit WeightedJacobiSplitting(double weight) : weight_(weight) {}

    EngineJob sweep(const SystemOperator& A, const Vector& b, const Vector& prev, Vector& cur,
                    SweepOutputs outputs) const override
    {
        return A.weightedJacobiSweep(b, prev, cur, weight_, outputs);
    }
    bool formsResiduals(const SystemOperator& A) const override { return A.formsJacobiResiduals(); }
    bool formsResidualsAhead(const SystemOperator& A) const override
    {
        return A.formsResidualsAhead();
    }

  private:
    double weight_;
};

} // namespace

std::unique_ptr<Splitting> weightedJacobiSplitting(const Iteration& iteration)
{
    return std::make_unique<WeightedJacobiSplitting>(iteration.weight);
}

} // namespace itersolve
