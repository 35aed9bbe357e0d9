#include "run/run_record.h"

#include "operators/sweep_terms.h"
#include "solver/error_estimate.h"
#include "solver/residual_norm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace itersolve {

namespace {

LogPoint logPoint(int sweep, double value)
{
    const LogPoint::Kind kind = value == 0              ? LogPoint::Kind::ZERO
                                : !std::isfinite(value) ? LogPoint::Kind::NOT_FINITE
                                                        : LogPoint::Kind::VALUE;
    return {sweep, value, kind};
}

// The sweep's largest change as the stopping rule takes it, but nan where a value's change is not
// a number: the rule counts that as no change, and the record tells it as what it is.
double recordedChange(const Vector& prev, const Vector& cur)
{
    for (std::size_t k = 0; k < cur.data.size(); ++k)
        if (std::isnan(cur.data[k] - prev.data[k]))
            return std::numeric_limits<double>::quiet_NaN();
    return largestChange(prev, cur);
}

// max |x(k) - 1|, rows in order: the first magnitude that is not finite, where one is.
double distanceFromOnes(const Vector& x)
{
    double largest = 0;
    for (const double value : x.data) {
        const double distance = std::fabs(value - 1);
        if (!std::isfinite(distance))
            return distance;
        largest = std::max(largest, distance);
    }
    return largest;
}

// The estimate at every sweep, each worked out once: where the rate has settled, the estimated
// error at that sweep and, at the last one, the rate.
// Each sweep's estimate looks at the iterates up to it alone, so a team's threads may form them
// in any order, a few sweeps a part.
void recordEstimates(RunRecord& run, const SystemOperator& A)
{
    const History& history = run.history;
    std::vector<std::optional<ErrorEstimate>> estimates(history.size());
    constexpr std::size_t SWEEPS_A_PART = 4;
    auto estimatePart = [&](int part) {
        const std::size_t first = 2 + static_cast<std::size_t>(part) * SWEEPS_A_PART;
        for (std::size_t s = first; s < std::min(first + SWEEPS_A_PART, history.size()); ++s)
            estimates[s] = estimateAt(history, s);
    };
    const int parts = static_cast<int>(
        (std::max<std::size_t>(history.size(), 2) - 2 + SWEEPS_A_PART - 1) / SWEEPS_A_PART);
    A.run({parts, estimatePart});
    for (std::size_t s = 3; s < history.size(); ++s)
        if (settled(estimates[s - 1], estimates[s])) {
            if (estimates[s]->error)
                run.estimatedErrors.push_back(logPoint(static_cast<int>(s), *estimates[s]->error));
            if (s + 1 == history.size())
                run.rate = estimates[s]->rate;
        }
}

} // namespace

RunKeeper::RunKeeper(const Vector& initialGuess, int maxSweeps)
{
    history.reserve(static_cast<std::size_t>(std::min(maxSweeps + 1, HISTORY_CAPACITY)));
    history.push_back(initialGuess);
}

void RunKeeper::iterateDone(int /*sweep*/, const Vector& iterate, double /*change*/)
{
    history.push_back(iterate);
}

void RunKeeper::residualFormed(int /*entry*/, double largest) { residuals.push_back(largest); }

SolvedRun RunKeeper::finish(StopReason reason) &&
{
    SolvedRun run{std::move(history), reason, std::nullopt};
    if (!residuals.empty())
        run.largestResiduals = std::move(residuals);
    return run;
}

RunRecord recordRun(const Iteration& iteration, const SystemOperator& A, const Vector& b,
                    SolvedRun run, const StopRule& stop)
{
    RunRecord record{iteration, stop, std::move(run.history), run.reason, {}, {}, {}, std::nullopt};
    const History& history = record.history;
    for (std::size_t s = 1; s < history.size(); ++s)
        record.changes.push_back(
            logPoint(static_cast<int>(s), recordedChange(history[s - 1], history[s])));
    const std::vector<double> residuals =
        run.largestResiduals ? std::move(*run.largestResiduals) : A.largestResiduals(b, history);
    for (std::size_t s = 0; s < history.size(); ++s)
        record.residuals.push_back(logPoint(static_cast<int>(s), residuals[s]));
    if (stop.measuresNorms()) {
        record.firstResidualNorm = residualNorm(A, b, history.front());
        record.residualNorm = residualNorm(A, b, history.back());
    }
    // The estimate assumes a stationary iteration: another method's record has none.
    if (namesOf(iteration.method).traits.linearIteration)
        recordEstimates(record, A);
    return record;
}

RunRecord recordRun(const Iteration& iteration, const LinearSystem& system, const SystemOperator& A,
                    SolvedRun run, const StopRule& stop)
{
    RunRecord record = recordRun(iteration, A, system.b, std::move(run), stop);
    if (system.solutionIsOnes)
        for (std::size_t s = 0; s < record.history.size(); ++s)
            record.trueErrors.push_back(
                logPoint(static_cast<int>(s), distanceFromOnes(record.history[s])));
    return record;
}

int sweepsOf(const RunRecord& run) { return static_cast<int>(run.history.size()) - 1; }

std::optional<double> lastEstimatedError(const RunRecord& run)
{
    if (run.estimatedErrors.empty() || run.changes.empty() ||
        run.estimatedErrors.back().sweep != run.changes.back().sweep)
        return std::nullopt;
    return run.estimatedErrors.back().value;
}

} // namespace itersolve
