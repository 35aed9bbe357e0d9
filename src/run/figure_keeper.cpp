#include "run/figure_keeper.h"

#include "operators/sweep_terms.h"
#include "run/sweep_figures.h"
#include "solver/residual_norm.h"

#include <algorithm>

namespace itersolve {

namespace {

// The iterates that the estimate at a sweep reads: that sweep's and the four before it; without
// an estimate, the change reads the sweep's and the one before it.
constexpr std::size_t ESTIMATED_ITERATES = 5;
constexpr std::size_t CHANGED_ITERATES = 2;

} // namespace

FigureKeeper::FigureKeeper(const Iteration& iteration, const LinearSystem& system,
                           const SystemOperator& A, const StopRule& stop, IterateKeeping keeping)
    : A(A), b(system.b), solutionIsOnes(system.solutionIsOnes),
      estimates(namesOf(iteration.method).traits.linearIteration),
      record{iteration, stop, system.n(), 0, StopReason::CHANGE_MET, keeping}
{
    if (stop.measuresNorms())
        record.firstResidualNorm = residualNorm(A, b, system.x);
    take(0, system.x);
}

void FigureKeeper::iterateDone(int sweep, const Vector& iterate, double /*change*/)
{
    take(sweep, iterate);
}

void FigureKeeper::residualFormed(int entry, double largest)
{
    record.residuals.push_back(logPoint(entry, largest));
}

// The iterate's figures, the sweep before's residual where the sweeps did not form it, and the
// iterate itself where it is asked for.
void FigureKeeper::take(int sweep, const Vector& iterate)
{
    const std::size_t most = estimates ? ESTIMATED_ITERATES : CHANGED_ITERATES;
    if (recent.size() == most) { // the oldest one's room takes the iterate
        std::rotate(recent.begin(), recent.begin() + 1, recent.end());
        recent.back().data.assign(iterate.data.begin(), iterate.data.end());
    } else {
        recent.push_back(iterate);
    }
    record.sweeps = sweep;
    if (sweep > 0) {
        const Vector& prev = recent[recent.size() - 2];
        record.changes.push_back(logPoint(sweep, recordedChange(prev, iterate)));
        if (record.residuals.size() < static_cast<std::size_t>(sweep))
            record.residuals.push_back(logPoint(sweep - 1, A.largestResidual(b, prev)));
        if (!notFinite && !allFinite(iterate))
            notFinite = sweep;
    }
    if (estimates && sweep >= 2)
        estimate(sweep);
    if (solutionIsOnes)
        record.trueErrors.push_back(logPoint(sweep, distanceFromOnes(iterate)));
    if (record.equations <= MAX_VALUE_PANEL_SIZE)
        appendValues(record.values, iterate);
    if (record.listed.keeps(sweep))
        record.iterates.push_back({sweep, iterate});
}

// As the record made once the run is over has it: shown once the rate has settled.
void FigureKeeper::estimate(int sweep)
{
    const std::optional<ErrorEstimate> now = estimateAt(recent, recent.size() - 1);
    record.rate.reset();
    if (settled(before, now)) {
        if (now->error)
            record.estimatedErrors.push_back(logPoint(sweep, *now->error));
        record.rate = now->rate;
    }
    before = now;
}

RunRecord FigureKeeper::finish(StopReason reason) &&
{
    record.reason = reason;
    const Vector& last = recent.back();
    if (record.residuals.size() == static_cast<std::size_t>(record.sweeps))
        record.residuals.push_back(logPoint(record.sweeps, A.largestResidual(b, last)));
    if (record.stop.measuresNorms())
        record.residualNorm = residualNorm(A, b, last);
    record.firstNotFiniteSweep = notFinite.value_or(record.sweeps);
    if (record.iterates.empty() || record.iterates.back().sweep != record.sweeps)
        record.iterates.push_back({record.sweeps, last});
    return std::move(record);
}

} // namespace itersolve
