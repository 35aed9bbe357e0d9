// The record of a run, made once it is over and only when a picture or a report asks for it:
// every sweep's largest change, largest residual and estimated error beside the iterates, so
// that the picture and the reports, all read from it, always agree.
#pragma once

#include "methods/method_registry.h"
#include "operators/system_operator.h"
#include "records/linear_system.h"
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

// A sweep's quantity, told apart by kind where it cannot stand on a logarithmic axis.
struct LogPoint {
    enum class Kind { VALUE, ZERO, NOT_FINITE };
    int sweep;
    double value;
    Kind kind;
};

struct RunRecord {
    Iteration iteration;
    StopRule stop;
    History history; // entry 0 is the initial guess
    StopReason reason = StopReason::CHANGE_MET;
    // The largest change of each sweep (1 to the last), the value compared with the precision,
    // but not finite where a value's change is not a number (which that comparison ignores).
    std::vector<LogPoint> changes;
    // The largest residual max |b - A x| of each iterate (0, the initial guess, to the last).
    std::vector<LogPoint> residuals;
    // The distance to the solution that the changes' shrinking suggests (error_estimate.h), at
    // every sweep whose rate has settled, and only where the rate is below 1.
    std::vector<LogPoint> estimatedErrors;
    std::optional<double> rate; // the shrinking per sweep at the last sweep, where it has settled
    // Where the solution is known (b made as A·(1, ..., 1)), each iterate's largest distance
    // max |x - 1| from it (0 to the last); otherwise none.
    std::vector<LogPoint> trueErrors = {};
    // Where the stop rule measures them: ||b - A x||_2 of the initial guess and of the last
    // iterate, as the stop rule formed them.
    std::optional<double> firstResidualNorm = std::nullopt;
    std::optional<double> residualNorm = std::nullopt;
};

// The record of a run of A·x = b: the residuals the sweeps did not form are formed by the
// operator, and its engine shares the work of a large system.
RunRecord recordRun(const Iteration& iteration, const SystemOperator& A, const Vector& b,
                    SolvedRun run, const StopRule& stop);
// The same of a loaded system, with every iterate's true error where its solution is known.
RunRecord recordRun(const Iteration& iteration, const LinearSystem& system, const SystemOperator& A,
                    SolvedRun run, const StopRule& stop);

// The number of sweeps that ran.
int sweepsOf(const RunRecord& run);

// The estimated error of the last sweep, when there is one.
std::optional<double> lastEstimatedError(const RunRecord& run);

} // namespace itersolve
