#include "run/run_record.h"

#include "operators/sweep_terms.h"
#include "run/sweep_figures.h"
#include "solver/error_estimate.h"
#include "solver/residual_norm.h"

#include <algorithm>
#include <cmath>

namespace itersolve {

namespace {

// The estimate at every sweep, each worked out once: where the rate has settled, the estimated
// error at that sweep and, at the last one, the rate.
// Each sweep's estimate looks at the iterates up to it alone, so a team's threads may form them
// in any order, a few sweeps a part.
void recordEstimates(RunRecord& run, const History& history, const SystemOperator& A)
{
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

// The first sweep that gave a value not finite; the last one where none did.
int firstNotFiniteSweep(const History& history)
{
    for (std::size_t s = 1; s < history.size(); ++s)
        if (!allFinite(history[s]))
            return static_cast<int>(s);
    return static_cast<int>(history.size()) - 1;
}

// The record of every iterate, the figures formed from them all once the run is over.
RunRecord recordWhole(const Iteration& iteration, const SystemOperator& A, const Vector& b,
                      SolvedRun run, const StopRule& stop, bool solutionIsOnes)
{
    History history = std::move(run.history);
    RunRecord record{iteration,           stop,
                     history.front().n(), static_cast<int>(history.size()) - 1,
                     run.reason,          IterateKeeping{}};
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
        recordEstimates(record, history, A);
    record.firstNotFiniteSweep = firstNotFiniteSweep(history);
    for (std::size_t s = 0; s < history.size(); ++s) {
        if (solutionIsOnes)
            record.trueErrors.push_back(
                logPoint(static_cast<int>(s), distanceFromOnes(history[s])));
        if (record.equations <= MAX_VALUE_PANEL_SIZE)
            appendValues(record.values, history[s]);
        record.iterates.push_back({static_cast<int>(s), std::move(history[s])});
    }
    return record;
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
    return recordWhole(iteration, A, b, std::move(run), stop, false);
}

RunRecord recordRun(const Iteration& iteration, const LinearSystem& system, const SystemOperator& A,
                    SolvedRun run, const StopRule& stop)
{
    return recordWhole(iteration, A, system.b, std::move(run), stop, system.solutionIsOnes);
}

const Vector& lastIterate(const RunRecord& run) { return run.iterates.back().x; }

bool listsIterates(const RunRecord& run) { return run.listed.every != 0; }

std::optional<double> lastEstimatedError(const RunRecord& run)
{
    if (run.estimatedErrors.empty() || run.changes.empty() ||
        run.estimatedErrors.back().sweep != run.changes.back().sweep)
        return std::nullopt;
    return run.estimatedErrors.back().value;
}

} // namespace itersolve
