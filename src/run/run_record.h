// The record of a run, made only when a picture or a report asks for it: every sweep's largest
// change, largest residual and estimated error beside the iterates it keeps (every one, made once
// the run is over, or as few as the user asks for, the figures made sweep by sweep), so that the
// picture and the reports, all read from it, always agree.
#pragma once

#include "methods/method_registry.h"
#include "operators/system_operator.h"
#include "records/linear_system.h"
#include "run/iterate_keeping.h"
#include "run/sweep_figures.h"
#include "solver/history.h"
#include "solver/stop_reason.h"
#include "solver/sweep_observer.h"

#include <optional>
#include <vector>

namespace itersolve {

// A run as it was kept while it went.
struct SolvedRun {
    History history;
    StopReason reason = StopReason::CHANGE_MET;
    // The largest residual of every entry of the history, where the sweeps formed them; without
    // them the record forms them from the history.
    std::optional<std::vector<double>> largestResiduals;
};

// Keeps every iterate of a run, and its residuals where the sweeps form them.
class RunKeeper final : public SweepObserver {
  public:
    RunKeeper(const Vector& initialGuess, int maxSweeps);

    void iterateDone(int sweep, const Vector& iterate, double change) override;
    bool wantsResiduals() const override { return true; }
    void residualFormed(int entry, double largest) override;

    // The kept run, once the solver is done with it.
    SolvedRun finish(StopReason reason) &&;

  private:
    History history;
    std::vector<double> residuals;
};

// Systems up to this size also get a panel with each unknown's value per sweep.
inline constexpr int MAX_VALUE_PANEL_SIZE = 10;

// An iterate as the record keeps it, 0 being the initial guess.
struct KeptIterate {
    int sweep;
    Vector x;
};

struct RunRecord {
    Iteration iteration;
    StopRule stop;
    int equations = 0;
    int sweeps = 0; // how many ran
    StopReason reason = StopReason::CHANGE_MET;
    // The iterates that a report lists, and the last always, the result where the run has one.
    IterateKeeping listed = {};
    // The iterates kept, in order: those listed, and the last.
    std::vector<KeptIterate> iterates = {};
    // The first sweep that gave a value not finite; the last sweep where none did.
    int firstNotFiniteSweep = 0;
    // The largest change of each sweep (1 to the last), the value compared with the precision,
    // but not finite where a value's change is not a number (which that comparison ignores).
    std::vector<LogPoint> changes = {};
    // The largest residual max |b - A x| of each iterate (0, the initial guess, to the last).
    std::vector<LogPoint> residuals = {};
    // The distance to the solution that the changes' shrinking suggests (error_estimate.h), at
    // every sweep whose rate has settled, and only where the rate is below 1.
    std::vector<LogPoint> estimatedErrors = {};
    std::optional<double> rate =
        {}; // the shrinking per sweep at the last sweep, where it has settled
    // Where the solution is known (b made as A·(1, ..., 1)), each iterate's largest distance
    // max |x - 1| from it (0 to the last); otherwise none.
    std::vector<LogPoint> trueErrors = {};
    // Where the stop rule measures them: ||b - A x||_2 of the initial guess and of the last
    // iterate, as the stop rule formed them.
    std::optional<double> firstResidualNorm = std::nullopt;
    std::optional<double> residualNorm = std::nullopt;
    // Up to MAX_VALUE_PANEL_SIZE equations, unknown k's value at every sweep from 0; otherwise
    // none.
    std::vector<std::vector<double>> values = {};
};

// The last iterate: the result, where the run has one.
const Vector& lastIterate(const RunRecord& run);

// Whether a report lists iterates: every one, or every K-th and the last.
bool listsIterates(const RunRecord& run);

// The record of a run of A·x = b: the residuals the sweeps did not form are formed by the
// operator, and its engine shares the work of a large system.
RunRecord recordRun(const Iteration& iteration, const SystemOperator& A, const Vector& b,
                    SolvedRun run, const StopRule& stop);
// The same of a loaded system, with every iterate's true error where its solution is known.
RunRecord recordRun(const Iteration& iteration, const LinearSystem& system, const SystemOperator& A,
                    SolvedRun run, const StopRule& stop);

// The estimated error of the last sweep, when there is one.
std::optional<double> lastEstimatedError(const RunRecord& run);

} // namespace itersolve
