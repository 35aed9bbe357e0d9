// The record of a run, made once it is over and only when a picture or a report asks for it:
// every sweep's largest change, largest residual and estimated error beside the iterates, so
// that the picture and the reports, all read from it, always agree.
#pragma once

#include "records/linear_system.h"
#include "solver/iterative_solver.h"
#include "solver/method.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace itersolve {

// A sweep's quantity, told apart by kind where it cannot stand on a logarithmic axis.
struct LogPoint {
    enum class Kind { VALUE, ZERO, NOT_FINITE };
    int sweep;
    double value;
    Kind kind;
};

struct RunRecord {
    Method method;
    double omega; // the relaxation factor, where the method takes one
    double precision;
    SolveResult result; // entry 0 of the history is the initial guess
    // The largest change of each sweep (1 to the last), the value compared with the precision,
    // but not finite where a value's change is not a number (which that comparison ignores).
    std::vector<LogPoint> changes;
    // The largest residual max |b - A x| of each iterate (0, the initial guess, to the last).
    std::vector<LogPoint> residuals;
    // The distance to the solution that the changes' shrinking suggests (error_estimate.h), at
    // every sweep whose rate has settled, and only where the rate is below 1.
    std::vector<LogPoint> estimatedErrors;
    std::optional<double> rate; // the shrinking per sweep at the last sweep, where it has settled
};

RunRecord recordRun(Method method, const Matrix& A, const Vector& b, SolveResult result, double e,
                    double omega = 1);

// The number of sweeps that ran.
int sweepsOf(const RunRecord& run);

// The estimated error of the last sweep, when there is one.
std::optional<double> lastEstimatedError(const RunRecord& run);

} // namespace itersolve
