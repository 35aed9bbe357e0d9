#include "solver/stopping.h"

#include "operators/sweep_terms.h"
#include "solver/residual_norm.h"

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
    if (rule.measuresNorms())
        firstNorm = lastNorm = residualNorm(A, b, x0);
}

std::optional<StopReason> Stopping::reasonToEnd(const Vector& iterate, double change,
                                                const ResidualTally* formed)
{
    const ResidualTally* finite = formed != nullptr && formed->finite() ? formed : nullptr;
    if (rule.measuresNorms())
        lastNorm = finite != nullptr ? normOf(*finite) : residualNorm(A, b, iterate);
    if (testMet(iterate, change, finite))
        return metBy(rule.test);
    if (diverging())
        return StopReason::DIVERGING;
    // A sweep from an iterate that it leaves as it was would leave it so again: the iterate is
    // as near as the arithmetic takes the method. The change test has met its precision there;
    // a negative precision, which the error test can never meet, runs on to the sweep limit.
    const bool stagnates = (rule.test == StopTest::ERROR && !(0 > rule.precision)) ||
                           rule.test == StopTest::RESIDUAL_NORM;
    if (stagnates && change == 0)
        return StopReason::STAGNATED;
    return std::nullopt;
}

// Residuals that are all finite are those of a finite iterate (see ResidualTally::finite).
bool Stopping::testMet(const Vector& iterate, double change, const ResidualTally* finite)
{
    switch (rule.test) {
    case StopTest::CHANGE:
        return !(change > rule.precision);
    case StopTest::RESIDUAL:
        if (finite != nullptr)
            return !(finite->largest > rule.precision);
        return !allFinite(iterate) || !(A.largestResidual(b, iterate) > rule.precision);
    case StopTest::ERROR:
        return errorMet(iterate, change) || !allFinite(iterate);
    case StopTest::RESIDUAL_NORM:
        return (finite == nullptr && !allFinite(iterate)) || *lastNorm <= rule.precision;
    }
    return true;
}

// A residual norm that is not a number has no size to compare: the iterate that made it is not
// finite, which the tests that measure residuals end on.
bool Stopping::diverging() const
{
    return rule.divergence && *firstNorm > 0 && *lastNorm > *rule.divergence * *firstNorm;
}

// As the run's record shows it: the estimate at a sweep counts once the rate agrees with the
// sweep before's. A sweep that changes nothing leaves no error to estimate: it is told as such.
bool Stopping::errorMet(const Vector& iterate, double change)
{
    if (recent.size() == RECENT_ITERATES)
        recent.erase(recent.begin());
    recent.push_back(iterate);
    if (change == 0)
        return false;
    const std::optional<ErrorEstimate> now =
        recent.size() > 2 ? estimateAt(recent, recent.size() - 1) : std::nullopt;
    const bool met =
        recent.size() > 3 && settled(before, now) && now->error && !(*now->error > rule.precision);
    before = now;
    return met;
}

} // namespace itersolve
