// BiCGStab: for a general nonsingular A, each step takes a biconjugate gradient step along p
// and then a steepest-descent one along s, whose length ω minimises the new residual. It is
// preconditioned from the right: with a preconditioner M, the directions are p̂ = M^-1 p and
// ŝ = M^-1 s, so that r stays the true residual b - A x that the stopping tests read. The
// shadow residual r̂ is the first residual. The method cannot go on where ρ = r̂·r, r̂·v or ω
// is zero, or where a figure or the iterate is not finite: that is a breakdown, and the
// iterate stays the one before.
#include "methods/iterative_method.h"
#include "methods/method_registry.h"
#include "methods/preconditioner.h"
#include "operators/sweep_terms.h"
#include "operators/system_operator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace itersolve {

namespace {

bool allZero(const Vector& v)
{
    return std::all_of(v.data.begin(), v.data.end(), [](double value) { return value == 0; });
}

class Bicgstab final : public IterativeMethod {
  public:
    Bicgstab(const SystemOperator& A, const Vector& b,
             std::unique_ptr<Preconditioner> preconditioner)
        : A_(A), b_(b), preconditioner_(std::move(preconditioner))
    {
    }

    void begin(const Vector& x0, bool, ResidualFigures) override
    {
        x_ = x0;
        A_.residual(b_, x_, r_);
        shadow_ = r_;
        first_ = true;
    }

    // ρ = r̂·r; p = r (first step) or r + β (p - ω v) with β = (ρ / ρ_old)(α / ω);
    // v = A P^-1 p; α = ρ / r̂·v; s = r - α v; t = A P^-1 s; ω = t·s / t·t;
    // x = (x + α p̂) + ω ŝ; r = s - ω t. Each product is rounded on its own, in this order.
    StepReport step() override
    {
        const double rho = A_.dot(shadow_, r_);
        if (rho == 0 && allZero(r_))
            return {0, std::nullopt, false}; // the residual is zero: nothing is left to change
        if (rho == 0 || !std::isfinite(rho))
            return broken();
        newDirection(rho);
        precondition(p_, pHat_);
        if (const std::optional<std::string> failure = preconditionerFailure())
            return {0, std::nullopt, true, false, *failure};
        A_.multiply(pHat_, v_);
        const double shadowV = A_.dot(shadow_, v_);
        const double alpha = rho / shadowV;
        if (shadowV == 0 || !std::isfinite(alpha))
            return broken();
        for (int k = 0; k < r_.n(); ++k)
            s_.data[k] = r_.data[k] - apart(alpha * v_.data[k]);
        if (allZero(s_))
            return halfStep(alpha);
        precondition(s_, sHat_);
        if (const std::optional<std::string> failure = preconditionerFailure())
            return {0, std::nullopt, true, false, *failure};
        A_.multiply(sHat_, t_);
        const double omega = A_.dot(t_, s_) / A_.dot(t_, t_);
        if (omega == 0 || !std::isfinite(omega))
            return broken();
        return fullStep(rho, alpha, omega);
    }

    const Vector& current() const override { return x_; }
    Vector takeCurrent() override { return std::move(x_); }

  private:
    static StepReport broken() { return {0, std::nullopt, true}; }

    // z = M^-1 r, or r itself without a preconditioner.
    void precondition(const Vector& r, Vector& z)
    {
        if (preconditioner_)
            preconditioner_->apply(r, z);
        else
            z = r;
    }

    // Why the preconditioner could not be applied, where a library failed.
    std::optional<std::string> preconditionerFailure() const
    {
        return preconditioner_ ? preconditioner_->failure() : std::nullopt;
    }

    void newDirection(double rho)
    {
        if (first_) {
            p_ = r_;
            s_.data.resize(r_.data.size());
            first_ = false;
            return;
        }
        const double beta = (rho / rhoOld_) * (alpha_ / omega_);
        for (int k = 0; k < p_.n(); ++k)
            p_.data[k] = sum(r_.data[k], apart(beta * (p_.data[k] - apart(omega_ * v_.data[k]))));
    }

    // s is zero: x + α p̂ solves the system, and the next step finds nothing left to change.
    StepReport halfStep(double alpha)
    {
        const Vector before = x_;
        for (int k = 0; k < x_.n(); ++k)
            x_.data[k] = sum(x_.data[k], apart(alpha * pHat_.data[k]));
        std::swap(r_, s_);
        return finished(before);
    }

    StepReport fullStep(double rho, double alpha, double omega)
    {
        const Vector before = x_;
        for (int k = 0; k < x_.n(); ++k) {
            x_.data[k] =
                sum(sum(x_.data[k], apart(alpha * pHat_.data[k])), apart(omega * sHat_.data[k]));
            r_.data[k] = s_.data[k] - apart(omega * t_.data[k]);
        }
        rhoOld_ = rho;
        alpha_ = alpha;
        omega_ = omega;
        return finished(before);
    }

    // An iterate with a value that is not finite is no step: the one before stays.
    StepReport finished(const Vector& before)
    {
        if (!allFinite(x_)) {
            x_ = before;
            return broken();
        }
        return {largestChange(before, x_), std::nullopt, false};
    }

    const SystemOperator& A_;
    const Vector& b_;
    std::unique_ptr<Preconditioner> preconditioner_;
    Vector x_;
    Vector r_;
    Vector shadow_; // r̂
    Vector p_;
    Vector pHat_;
    Vector v_;
    Vector s_;
    Vector sHat_;
    Vector t_;
    double rhoOld_ = 1;
    double alpha_ = 1;
    double omega_ = 1;
    bool first_ = true;
};

} // namespace

std::unique_ptr<IterativeMethod> bicgstab(const Iteration& iteration, const SystemOperator& A,
                                          const Vector& b)
{
    return std::make_unique<Bicgstab>(A, b, preconditionerOf(iteration, A, b.n()));
}

} // namespace itersolve
