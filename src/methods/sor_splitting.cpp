// Successive over-relaxation's splitting, P = D / omega + L: Gauss-Seidel's value carried on
// past (or short of) where Gauss-Seidel would put it, by the factor omega.
#include "methods/method_registry.h"
#include "methods/splitting.h"

#include <memory>

namespace itersolve {

namespace {

class SorSplitting final : public Splitting {
  public:
    explicit SorSplitting(double omega) : omega_(omega) {}

    EngineJob sweep(const SystemOperator& A, const Vector& b, const Vector& prev, Vector& cur,
                    SweepOutputs outputs) const override
    {
        return A.sorSweep(b, prev, cur, omega_, outputs);
    }
    bool formsResidualsAhead(const SystemOperator& A) const override
    {
        return A.formsResidualsAhead();
    }

  private:
    double omega_;
};

} // namespace

std::unique_ptr<Splitting> sorSplitting(const Iteration& iteration)
{
    return std::make_unique<SorSplitting>(iteration.omega);
}

} // namespace itersolve
