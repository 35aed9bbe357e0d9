#include "solver/stopping.h"

#include "solver/sparse_sweeps.h"
#include "solver/sweep_terms.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace itersolve {

namespace {

// The iterates that the estimate at a sweep reads: that sweep's and the four before it.
constexpr std::size_t RECENT_ITERATES = 5;

} // namespace

double largestResidualOf(const LinearSystem& system, const Vector& y)
{
    std::vector<double> rows(y.data.size());
    for (int k = 0; k < y.n(); ++k)
        rows[k] = system.isSparse() ? sparseRowResidual(system.sparse, system.b, k, y)
                                    : rowResidual(system.A, system.b, k, y);
    return largestResidual(rows.data(), y.n());
}

Stopping::Stopping(const LinearSystem& system, const StopRule& rule) : system(system), rule(rule)
{
    if (rule.test == StopTest::ERROR)
        recent.push_back(system.x);
}

bool Stopping::endsWith(const Vector& iterate, double change)
{
    switch (rule.test) {
    case StopTest::CHANGE:
        return !(change > rule.precision);
    case StopTest::RESIDUAL:
        return !allFinite(iterate) || !(largestResidualOf(system, iterate) > rule.precision);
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
