// The whole run as a program's main runs it: the output through the program's own channel, a
// failed write or a lack of memory turned into a message and status 1.
#pragma once

#include "solver/solve_route.h"

namespace itersolve {

// The exit status of the run that `argc` and `argv` ask for, its iterations on `route` where
// one is given (see runConsole).
int runGuarded(int argc, char** argv, SolveRoute* route = nullptr);

} // namespace itersolve
