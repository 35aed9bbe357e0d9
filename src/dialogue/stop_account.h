// The line on standard error that tells why a run with --rtol, --atol or --dtol ended, with the
// residual norms that its tests compared.
#pragma once

#include "solver/iterative_solver.h"
#include "solver/stop_rule.h"

#include <string>

namespace itersolve {

std::string stopAccount(const SolveOutcome& outcome, const StopRule& stop);

} // namespace itersolve
