// Chebyshev's semi-iteration over a stationary method whose iteration matrix M has its
// eigenvalues in a real interval [a, b] with b < 1 (Jacobi's or SSOR's, for a symmetric A with a
// diagonal of one sign). Each step takes one sweep of the method, t = T(x_k) = x_k + P^-1 r_k,
// and mixes it with the two iterates before, so that the error after k steps is the initial one
// times the Chebyshev polynomial of degree k that is least on [a, b] and 1 at 1:
//
//   gamma = 2 / (2 - a - b), sigma = (b - a) / (2 - a - b)   (gamma M + (1 - gamma) I has its
//                                                             eigenvalues in [-sigma, sigma])
//   omega_1 = 1, omega_2 = 1 / (1 - sigma^2 / 2), omega_k+1 = 1 / (1 - sigma^2 omega_k / 4)
//   x_k+1 = x_k-1 + omega_k+1 (gamma (t - x_k) + (x_k - x_k-1)),   x_-1 = x_0
//
// The arithmetic is in this order, each operation rounded on its own: gamma's and sigma's
// denominator 2 - a - b as (2 - a) - b; sigma^2 as sigma * sigma, then times omega_k, then / 4;
// for every value, the two differences, gamma times the first (a product apart), plus the
// second, that times omega_k+1 (apart), and x_k-1 plus it. Only + - * / of doubles: the same
// bits on every processor and build.
#include "methods/iterative_method.h"
#include "methods/method_registry.h"
#include "methods/splitting.h"
#include "operators/sweep_terms.h"
#include "operators/system_operator.h"

#include <memory>
#include <utility>

namespace itersolve {

namespace {

class ChebyshevSemiIteration final : public IterativeMethod {
  public:
    ChebyshevSemiIteration(const SystemOperator& A, const Vector& b,
                           std::unique_ptr<Splitting> stationary, EigenvalueInterval spectrum)
        : A_(A), b_(b), stationary_(std::move(stationary))
    {
        const double a = spectrum.symmetric ? -spectrum.highest : spectrum.lowest;
        const double width = (2 - a) - spectrum.highest;
        gamma_ = 2 / width;
        sigma_ = (spectrum.highest - a) / width;
    }

    void begin(const Vector& x0, bool, ResidualFigures) override
    {
        x_ = x0;
        before_ = x0;
        swept_ = x0;
        next_ = x0;
        steps_ = 0;
    }

    StepReport step() override
    {
        A_.run(stationary_->sweep(A_, b_, x_, swept_, {}));
        const double omega = nextOmega();
        for (int k = 0; k < x_.n(); ++k) {
            const double toSweep = swept_.data[k] - x_.data[k];
            const double fromBefore = x_.data[k] - before_.data[k];
            const double mixed = sum(apart(gamma_ * toSweep), fromBefore);
            next_.data[k] = sum(before_.data[k], apart(omega * mixed));
        }
        const double change = largestChange(x_, next_);
        std::swap(before_, x_);
        std::swap(x_, next_);
        return {change, std::nullopt, false};
    }

    const Vector& current() const override { return x_; }
    Vector takeCurrent() override { return std::move(x_); }

  private:
    double nextOmega()
    {
        ++steps_;
        if (steps_ == 1)
            omega_ = 1;
        else if (steps_ == 2)
            omega_ = 1 / (1 - sigma_ * sigma_ / 2);
        else
            omega_ = 1 / (1 - sigma_ * sigma_ * omega_ / 4);
        return omega_;
    }

    const SystemOperator& A_;
    const Vector& b_;
    std::unique_ptr<Splitting> stationary_;
    double gamma_ = 1;
    double sigma_ = 0;
    double omega_ = 1;
    long long steps_ = 0;
    Vector x_;      // x_k
    Vector before_; // x_k-1
    Vector swept_;  // T(x_k)
    Vector next_;   // x_k+1, being formed
};

} // namespace

std::unique_ptr<IterativeMethod> chebyshevSemiIteration(const Iteration& iteration,
                                                        const SystemOperator& A, const Vector& b)
{
    Iteration stationary = iteration;
    stationary.method = iteration.over;
    return std::make_unique<ChebyshevSemiIteration>(A, b, splittingOf(stationary),
                                                    iteration.spectrum);
}

} // namespace itersolve
