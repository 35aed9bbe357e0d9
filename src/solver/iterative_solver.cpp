#include "solver/iterative_solver.h"

#include "solver/method_sweep.h"
#include "solver/stopping.h"
#include "solver/sweep_terms.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace itersolve {

double largestChange(const Vector& prev, const Vector& cur)
{
    // As fmax(delta, change) would, without a call for every value: a change that is not a
    // number compares false and leaves delta as it is.
    double delta = 0;
    for (int k = 0; k < cur.n(); ++k) {
        const double change = std::fabs(cur.data[k] - prev.data[k]);
        delta = change > delta ? change : delta;
    }
    return delta;
}

namespace {

// The observers that take the residuals, and the rows' residuals of the iterate swept last,
// where the sweeps form them: the Jacobi lanes form them beside their products, while the row
// blocks would do the work twice.
struct ResidualChannel {
    std::vector<SweepObserver*> takers;
    std::vector<double> rows;

    double* intoRows() { return rows.empty() ? nullptr : rows.data(); }

    void hand(int entry) const
    {
        if (rows.empty())
            return;
        const double largest = largestResidual(rows.data(), static_cast<int>(rows.size()));
        for (SweepObserver* taker : takers)
            taker->residualFormed(entry, largest);
    }
};

ResidualChannel residualChannel(const JacobiPlan* jacobi, int n,
                                std::span<SweepObserver* const> observers)
{
    ResidualChannel channel;
    if (jacobi == nullptr || jacobi->form == JacobiForm::ROW_BLOCKS)
        return channel;
    for (SweepObserver* observer : observers)
        if (observer->wantsResiduals())
            channel.takers.push_back(observer);
    if (!channel.takers.empty())
        channel.rows.resize(static_cast<std::size_t>(n));
    return channel;
}

// The last iterate's residuals, from one more pass of the lanes whose sweep is thrown away.
void handLastResiduals(const LinearSystem& system, const JacobiPlan& jacobi, const Vector& last,
                       int entry, ResidualChannel& residuals)
{
    if (residuals.rows.empty())
        return;
    Vector unused{std::vector<double>(last.data.size())};
    sweepJacobi(jacobi, system.A, system.b, last, unused, residuals.intoRows());
    residuals.hand(entry);
}

} // namespace

SolveOutcome solve(const LinearSystem& system, const Iteration& iteration, const StopRule& stop,
                   std::span<SweepObserver* const> observers, SpareThreads* threads)
{
    MethodSweep sweeps = planSweeps(system, iteration);
    WorkerTeam* const team = system.isSparse() ? nullptr : teamFor(threads, system.x.n());
    if (sweeps.jacobi.form != JacobiForm::ROW_BLOCKS)
        sweeps.jacobi.team = team; // the lane forms share their blocks
    const JacobiPlan& plan = sweeps.jacobi;
    ResidualChannel residuals = residualChannel(
        iteration.method == Method::JACOBI ? &plan : nullptr, system.x.n(), observers);
    SolveOutcome outcome{system.x, 0, std::nullopt};
    Vector other{std::vector<double>(outcome.last.data.size())};
    // The two iterates change roles after every sweep, by their addresses only, so that a sweep
    // under way keeps its own; the outcome takes the last one at the end.
    Vector* prev = &outcome.last;
    Vector* cur = &other;
    const auto lastInOutcome = [&] {
        if (prev != &outcome.last)
            std::swap(outcome.last, other);
        handLastResiduals(system, plan, outcome.last, outcome.sweeps, residuals);
    };
    Stopping stopping(system, stop);
    // With a team, the next sweep is under way while the observers take the iterate before.
    std::optional<SweepAhead> ahead;
    bool ended = false;
    do {
        if (outcome.sweeps == stop.maxSweeps) {
            // Values that are not finite say more about the run than the sweeps running out.
            outcome.failure =
                allFinite(*prev) ? SolveFailure::NO_CONVERGENCE : SolveFailure::NOT_FINITE;
            lastInOutcome();
            return outcome;
        }
        std::optional<double> formed;
        if (ahead)
            ahead->finish();
        else
            formed = sweepSystem(sweeps, system, *prev, *cur, residuals.intoRows());
        ahead.reset();
        residuals.hand(outcome.sweeps);
        const double delta = formed ? *formed : largestChange(*prev, *cur);
        ++outcome.sweeps;
        ended = stopping.endsWith(*cur, delta);
        if (team != nullptr && !ended && outcome.sweeps != stop.maxSweeps)
            ahead.emplace(sweeps, system, *cur, *prev, residuals.intoRows(), *team);
        for (SweepObserver* observer : observers)
            observer->iterateDone(outcome.sweeps, *cur, delta);
        std::swap(prev, cur);
    } while (!ended);

    if (!allFinite(*prev))
        outcome.failure = SolveFailure::NOT_FINITE;
    lastInOutcome();
    return outcome;
}

} // namespace itersolve
