#include "solver/iterative_solver.h"

#include "operators/operator_of.h"
#include "operators/sweep_terms.h"
#include "solver/stopping.h"

#include <vector>

namespace itersolve {

namespace {

// The observers that take the residuals, where the method forms them beside its products.
std::vector<SweepObserver*> residualTakers(const IterativeMethod& method,
                                           std::span<SweepObserver* const> observers)
{
    std::vector<SweepObserver*> takers;
    if (!method.formsResiduals())
        return takers;
    for (SweepObserver* observer : observers)
        if (observer->wantsResiduals())
            takers.push_back(observer);
    return takers;
}

void hand(std::span<SweepObserver* const> takers, int entry, std::optional<double> largest)
{
    if (largest)
        for (SweepObserver* taker : takers)
            taker->residualFormed(entry, *largest);
}

// Values that are not finite say more about the run than the sweeps running out or the test.
StopReason finalReason(const Vector& last, StopReason reason)
{
    return allFinite(last) ? reason : StopReason::NOT_FINITE;
}

} // namespace

SolveOutcome solve(IterativeMethod& method, const SystemOperator& A, const Vector& b,
                   const Vector& x0, const StopRule& stop,
                   std::span<SweepObserver* const> observers)
{
    const std::vector<SweepObserver*> takers = residualTakers(method, observers);
    // The residuals of an iterate come with the sweep after it, which is thrown away where the
    // iterate ends the run; the last sweep's come from a product of their own.
    const ResidualFigures figures =
        method.formsResidualsAhead() ? stop.residualFigures() : ResidualFigures::NONE;
    const bool residualsAhead = figures != ResidualFigures::NONE;
    method.begin(x0, !takers.empty(), figures);
    Stopping stopping(A, b, x0, stop);
    SolveOutcome outcome;
    StopReason reason = StopReason::SWEEP_LIMIT;
    while (outcome.sweeps != stop.maxSweeps) {
        StepReport report = method.step();
        outcome.account = std::move(report.account);
        if (report.breakdown) {
            reason = StopReason::BREAKDOWN;
            break;
        }
        hand(takers, outcome.sweeps, report.residualBefore);
        ++outcome.sweeps;
        const Vector& iterate = method.current();
        const bool more = outcome.sweeps != stop.maxSweeps;
        std::optional<StopReason> ending;
        if (!residualsAhead)
            ending = stopping.reasonToEnd(iterate, report.change);
        // The next sweep is under way, where the engine can, while the observers take this one.
        if ((residualsAhead || !ending) && more)
            method.lookAhead();
        for (SweepObserver* observer : observers)
            observer->iterateDone(outcome.sweeps, iterate, report.change);
        if (residualsAhead)
            ending = stopping.reasonToEnd(iterate, report.change,
                                          more ? method.residualsByNextStep() : nullptr);
        if (report.solved)
            ending = StopReason::SOLVED;
        if (ending) {
            reason = *ending;
            break;
        }
    }
    outcome.reason = finalReason(method.current(), reason);
    outcome.firstResidualNorm = stopping.firstResidualNorm();
    outcome.residualNorm = stopping.lastResidualNorm();
    hand(takers, outcome.sweeps, takers.empty() ? std::nullopt : method.residualOfCurrent());
    outcome.last = method.takeCurrent();
    return outcome;
}

SolveOutcome solve(const SystemOperator& A, const Vector& b, const Vector& x0,
                   const Iteration& iteration, const StopRule& stop,
                   std::span<SweepObserver* const> observers)
{
    const std::unique_ptr<IterativeMethod> method = makeMethod(iteration, A, b);
    return solve(*method, A, b, x0, stop, observers);
}

SolveOutcome solve(const LinearSystem& system, const Iteration& iteration, const StopRule& stop,
                   std::span<SweepObserver* const> observers)
{
    const std::unique_ptr<SystemOperator> A = operatorOf(system);
    return solve(*A, system.b, system.x, iteration, stop, observers);
}

} // namespace itersolve
