// Weighted Jacobi: Jacobi's value carried only part of the way (or past it), by the weight w.
#include "methods/method_registry.h"
#include "methods/splitting.h"
#include "operators/sweep_terms.h"

#include <memory>

namespace itersolve {

namespace {

class WeightedJacobiSplitting final : public Splitting {
  public:
    explicit WeightedJacobiSplitting(double weight) : weight_(weight) {}

    // Jacobi's sweep, then cur(k) = (1 - w) prev(k) + w cur(k), each product rounded on its own.
    EngineJob sweep(const SystemOperator& A, const Vector& b, const Vector& prev, Vector& cur,
                    SweepOutputs outputs) const override
    {
        // Jacobi's residuals are prev's, which the weighting leaves as they are.
        EngineJob job =
            A.jacobiSweep(b, prev, cur, {outputs.residuals, nullptr, outputs.prevResiduals});
        job.then = [this, &prev, &cur] {
            for (int k = 0; k < cur.n(); ++k)
                cur.data[k] =
                    sum(apart((1 - weight_) * prev.data[k]), apart(weight_ * cur.data[k]));
        };
        return job;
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
