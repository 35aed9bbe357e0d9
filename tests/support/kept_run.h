// A run solved as the program solves it, its iterates written as the program writes them and
// kept as the run's record keeps them.
#pragma once

#include "methods/method_registry.h"
#include "records/linear_system.h"
#include "records/number_writer.h"
#include "run/run_record.h"
#include "solver/stop_reason.h"
#include "solver/stop_rule.h"

#include <cstdio>
#include <optional>

namespace itersolve {

SolvedRun solveKept(const Iteration& iteration, const Matrix& A, const Vector& b, const Vector& x,
                    const StopRule& stop, std::FILE* out, int digits = DEFAULT_DIGITS);

// The record of a run of the dense system A·x = b, made as the program makes it, on this
// thread alone.
RunRecord recordDense(const Iteration& iteration, const Matrix& A, const Vector& b, SolvedRun run,
                      const StopRule& stop);

// The reason of a run under `test` that ended without a result; none where it has one.
inline std::optional<StopReason> failureOf(StopReason reason, StopTest test = StopTest::CHANGE)
{
    return hasResult(reason, test) ? std::nullopt : std::optional(reason);
}

} // namespace itersolve
