// Algebraic multigrid as a method of its own, each step one V-cycle from the iterate before, and
// as conjugate gradients' preconditioner, one V-cycle from zero towards the residual.
#include "methods/iterative_method.h"
#include "methods/method_registry.h"
#include "methods/multigrid_cycle.h"
#include "methods/preconditioner.h"
#include "operators/sweep_terms.h"

#include <memory>

namespace itersolve {

namespace {

class MultigridCycles final : public IterativeMethod {
  public:
    // A is read only while the hierarchy is built; a failure there does not throw but is reported
    // by the first step.
    MultigridCycles(const SystemOperator& A, const Vector& b) : cycle_(A, b.n()), b_(b) {}

    void begin(const Vector& x0, bool, ResidualFigures) override { x_ = x0; }

    StepReport step() override
    {
        // The cycle overwrites x_ in place, so the old iterate is kept to measure the change and
        // to undo a failed cycle.
        const Vector before = x_;
        if (!cycle_.cycle(b_, x_)) {
            x_ = before;
            // A cycle that returns false has set failure() by then, so the dereference holds.
            return {0, std::nullopt, true, false, *cycle_.failure()};
        }
        return {largestChange(before, x_), std::nullopt, false};
    }

    const Vector& current() const override { return x_; }
    Vector takeCurrent() override { return std::move(x_); }

  private:
    MultigridCycle cycle_;
    const Vector& b_;
    Vector x_;
};

class MultigridPreconditioner final : public Preconditioner {
  public:
    MultigridPreconditioner(const SystemOperator& A, int n) : cycle_(A, n) {}

    void apply(const Vector& r, Vector& z) override
    {
        // The cycle starts from what z holds, so z is zeroed to make the result depend on r alone.
        z.data.assign(r.data.size(), 0.0);
        // A failure is kept in cycle_ and read through failure(); later calls then return at once
        // and leave z zero.
        cycle_.cycle(r, z);
    }
    std::optional<std::string> failure() const override { return cycle_.failure(); }

  private:
    MultigridCycle cycle_;
};

} // namespace

std::unique_ptr<IterativeMethod> multigridCycles(const Iteration&, const SystemOperator& A,
                                                 const Vector& b)
{
    return std::make_unique<MultigridCycles>(A, b);
}

std::unique_ptr<Preconditioner> multigridPreconditioner(const Iteration&, const SystemOperator& A,
                                                        int n)
{
    return std::make_unique<MultigridPreconditioner>(A, n);
}

} // namespace itersolve
