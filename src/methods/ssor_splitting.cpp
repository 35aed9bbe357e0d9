// Symmetric SOR's splitting: over-relaxation's sweep with the rows in order, then with the rows
// in the reverse order, both by the factor omega. For a symmetric A its iteration is similar to
// a symmetric one, so that its eigenvalues are real, and it is a symmetric preconditioner.
#include "methods/method_registry.h"
#include "methods/splitting.h"

#include <memory>

namespace itersolve {

namespace {

class SsorSplitting final : public Splitting {
  public:
    explicit SsorSplitting(double omega) : omega_(omega) {}

    // Over-relaxation's sweeps are one part each (a row takes the row before's new value), so
    // the two run one after the other in one part; the change is the stationary method's own.
    EngineJob sweep(const SystemOperator& A, const Vector& b, const Vector& prev, Vector& cur,
                    SweepOutputs) const override
    {
        half_.data.resize(prev.data.size());
        EngineJob forward = A.sorSweep(b, prev, half_, omega_, {});
        EngineJob backward = A.sorBackwardSweep(b, half_, cur, omega_, {});
        return {1, [forward = std::move(forward), backward = std::move(backward)](int) {
                    forward.part(0);
                    backward.part(0);
                }};
    }

  private:
    double omega_;
    mutable Vector half_; // the forward sweep's iterate
};

} // namespace

std::unique_ptr<Splitting> ssorSplitting(const Iteration& iteration)
{
    return std::make_unique<SsorSplitting>(iteration.omega);
}

} // namespace itersolve
