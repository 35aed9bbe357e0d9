#include "solver/stopping.h"

#include "operators/sweep_terms.h"

#include <algorithm>
#include <cmath>

namespace itersolve {

namespace {

// The iterates that the estimate at a sweep reads: that sweep's and the four before it.
constexpr std::size_t RECENT_ITERATES = 5;

} // namespace

Stopping::Stopping(const SystemOperator& A, const Vector& b, const Vector& x0, const StopRule& rule)
    : A(A), b(b), rule(rule)
{
    if (rule.test == StopTest::ERROR)
        recent.push_back(x0);
}

bool Stopping::endsWith(const Vector& iterate, double change)
{
    switch (rule.test) {
    case StopTest::CHANGE:
        return !(change > rule.precision);
    case StopTest::RESIDUAL:
        return !allFinite(iterate) || !(A.largestResidual(b, iterate) > rule.precision);
    case StopTest::ERROR:
        return errorMet(iterate, change) || !allFinite(iterate);
    }
    return true;
}

// As the run's record shows it: the estimate at a sweep counts once the rate agrees with the
// sweep before's. A sweep that changes nothing has reached the solution the iteration can give:
// no error is left to estimate.
bool Stopping::errorMet(const Vector& iterate, double change)
{
    if (recent.size() == RECENT_ITERATES)
        recent.erase(recent.begin());
    recent.push_back(iterate);
    if (change == 0 && allFinite(iterate))
        return !(0 > rule.precision);
    const std::optional<ErrorEstimate> now =
        recent.size() > 2 ? estimateAt(recent, recent.size() - 1) : std::nullopt;
    const bool met =
        recent.size() > 3 && settled(before, now) && now->error && !(*now->error > rule.precision);
    before = now;
    return met;
}

} // namespace itersolve
