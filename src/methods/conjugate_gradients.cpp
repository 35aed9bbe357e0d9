// Conjugate gradients: for a symmetric positive definite A, each step minimises the error's
// A-norm over one more search direction. Its state is its own: the residual, the direction and
// r·z, with z = M^-1 r for a preconditioner M (z = r without one); it ends with a
// breakdown where a direction has no curvature (p·Ap not positive).
#include "methods/iterative_method.h"
#include "methods/method_registry.h"
#include "methods/preconditioner.h"
#include "operators/sweep_terms.h"
#include "operators/system_operator.h"

#include <cmath>
#include <memory>

namespace itersolve {

namespace {

class ConjugateGradients final : public IterativeMethod {
  public:
    ConjugateGradients(const SystemOperator& A, const Vector& b,
                       std::unique_ptr<Preconditioner> preconditioner)
        : A_(A), b_(b), preconditioner_(std::move(preconditioner))
    {
    }

    void begin(const Vector& x0, bool, ResidualFigures) override
    {
        x_ = x0;
        A_.residual(b_, x_, r_);
        precondition();
        p_ = z_;
        rr_ = A_.dot(r_, z_);
    }

    // alpha = r·z / p·Ap; x += alpha p; r -= alpha Ap; z = P^-1 r; p = z + (r·z new / r·z) p.
    StepReport step() override
    {
        if (const std::optional<std::string> failure = preconditionerFailure())
            return {0, std::nullopt, true, false, *failure};
        if (rr_ == 0)
            return {0, std::nullopt, false}; // the residual is zero: nothing is left to change
        A_.multiply(p_, ap_);
        const double curvature = A_.dot(p_, ap_);
        if (!(curvature > 0))
            return {0, std::nullopt, true};
        const double alpha = rr_ / curvature;
        const Vector before = x_;
        for (int k = 0; k < x_.n(); ++k) {
            x_.data[k] = sum(x_.data[k], apart(alpha * p_.data[k]));
            r_.data[k] = r_.data[k] - apart(alpha * ap_.data[k]);
        }
        precondition();
        if (const std::optional<std::string> failure = preconditionerFailure()) {
            x_ = before;
            return {0, std::nullopt, true, false, *failure};
        }
        const double rr = A_.dot(r_, z_);
        const double beta = rr / rr_;
        rr_ = rr;
        for (int k = 0; k < x_.n(); ++k)
            p_.data[k] = sum(z_.data[k], apart(beta * p_.data[k]));
        return {largestChange(before, x_), std::nullopt, false};
    }

    const Vector& current() const override { return x_; }
    Vector takeCurrent() override { return std::move(x_); }
    std::optional<std::string> preconditionerFailure() const
    {
        return preconditioner_ ? preconditioner_->failure() : std::nullopt;
    }

  private:
    void precondition()
    {
        if (preconditioner_)
            preconditioner_->apply(r_, z_);
        else
            z_ = r_;
    }

    const SystemOperator& A_;
    const Vector& b_;
    std::unique_ptr<Preconditioner> preconditioner_;
    Vector x_;
    Vector r_;
    Vector p_;
    Vector z_;
    Vector ap_;
    double rr_ = 0;
};

} // namespace

std::unique_ptr<IterativeMethod> conjugateGradients(const Iteration& iteration,
                                                    const SystemOperator& A, const Vector& b)
{
    return std::make_unique<ConjugateGradients>(A, b, preconditionerOf(iteration, A, b.n()));
}

} // namespace itersolve
