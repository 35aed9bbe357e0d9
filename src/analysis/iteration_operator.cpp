/*
 * Turns one sweep of an iteration into a matrix-vector product: apply() sweeps with a zero
 * right-hand side, and dense() feeds it unit vectors to collect the columns. The mutable in_ and
 * out_ are scratch space for apply(), so calls on one object must not overlap.
 */
#include "analysis/iteration_operator.h"

#include "operators/operator_of.h"

#include <algorithm>

namespace itersolve {

IterationOperator::IterationOperator(const LinearSystem& system, const Iteration& iteration)
    : iteration_(iteration), A_(operatorOf(system)),
      splitting_(splittingOf(iteration)), zero_{std::vector<double>(
                                              static_cast<std::size_t>(system.n()))},
      in_(zero_), out_(zero_)
{
}

void IterationOperator::apply(const double* x, double* y) const
{
    std::copy(x, x + n(), in_.data.begin());
    A_->run(splitting_->sweep(*A_, zero_, in_, out_, {}));
    std::copy(out_.data.begin(), out_.data.end(), y);
}

Eigen::MatrixXd IterationOperator::dense() const
{
    Eigen::MatrixXd M(n(), n());
    Eigen::VectorXd unit = Eigen::VectorXd::Zero(n());
    for (int j = 0; j < n(); ++j) {
        unit(j) = 1;
        apply(unit.data(), M.col(j).data());
        // Cleared again so that the next column also comes from a single unit vector.
        unit(j) = 0;
    }
    return M;
}

Vector firstChange(const LinearSystem& system, const Iteration& iteration)
{
    // Copied to give the sweep an output of the right size; the loop below then subtracts x_0 in
    // place.
    Vector next = system.x;
    const std::unique_ptr<SystemOperator> A = operatorOf(system);
    A->run(splittingOf(iteration)->sweep(*A, system.b, system.x, next, {}));
    for (int k = 0; k < next.n(); ++k)
        next.data[k] -= system.x.data[k];
    return next;
}

} // namespace itersolve
