// Conjugate gradients: for a symmetric positive definite A, each step minimises the error's
// A-norm over one more search direction. Its state is its own: the residual, the direction and
// r·r; it ends with a breakdown where a direction has no curvature (p·Ap not positive).
#include "methods/iterative_method.h"
#include "methods/method_registry.h"
#include "operators/sweep_terms.h"
#include "operators/system_operator.h"

#include <cmath>
#include <memory>

namespace itersolve {

namespace {

class ConjugateGradients final : public IterativeMethod {
  public:
    ConjugateGradients(const SystemOperator& A, const Vector& b) : A_(A), b_(b) {}

    void begin(const Vector& x0, bool) override
    {
        x_ = x0;
        A_.residual(b_, x_, r_);
        p_ = r_;
        rr_ = A_.dot(r_, r_);
    }

    // alpha = r·r / p·Ap; x += alpha p; r -= alpha Ap; p = r + (r·r new / r·r) p.
    StepReport step() override
    {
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
        const double rr = A_.dot(r_, r_);
        const double beta = rr / rr_;
        rr_ = rr;
        for (int k = 0; k < x_.n(); ++k)
            p_.data[k] = sum(r_.data[k], apart(beta * p_.data[k]));
        return {largestChange(before, x_), std::nullopt, false};
    }

    const Vector& current() const override { return x_; }
    Vector takeCurrent() override { return std::move(x_); }

  private:
    const SystemOperator& A_;
    const Vector& b_;
    Vector x_;
    Vector r_;
    Vector p_;
    Vector ap_;
    double rr_ = 0;
};

} // namespace

std::unique_ptr<IterativeMethod> conjugateGradients(const Iteration&, const SystemOperator& A,
                                                    const Vector& b)
{
    return std::make_unique<ConjugateGradients>(A, b);
}

} // namespace itersolve
