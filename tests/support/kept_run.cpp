/*
 * Solves a system while two observers follow the same run, one writing the iterates to a stream
 * and one keeping them; the kept run can then be passed on to be recorded with a dense operator.
 */
#include "support/kept_run.h"

#include "operators/dense_operator.h"
#include "run/iterate_writer.h"
#include "solver/iterative_solver.h"

#include <vector>

namespace itersolve {

SolvedRun solveKept(const Iteration& iteration, const Matrix& A, const Vector& b, const Vector& x,
                    const StopRule& stop, std::FILE* out, int digits)
{
    const LinearSystem system{A, b, x};
    IterateWriter writer(out, digits);
    RunKeeper keeper(x, stop.maxSweeps);
    const std::vector<SweepObserver*> observers{&writer, &keeper};
    const SolveOutcome outcome = solve(system, iteration, stop, observers);
    // The keeper is given up here, once solve has returned the reason that finish takes.
    return std::move(keeper).finish(outcome.reason);
}

RunRecord recordDense(const Iteration& iteration, const Matrix& A, const Vector& b, SolvedRun run,
                      const StopRule& stop)
{
    return recordRun(iteration, DenseOperator(A, nullptr), b, std::move(run), stop);
}

} // namespace itersolve
