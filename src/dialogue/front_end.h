// The console front end: the whole dialogue of one run, on the streams it is given.
#pragma once

#include "records/console.h"
#include "solver/solve_route.h"

namespace itersolve {

inline constexpr int FILE_PATH_CAPACITY = 4096;

// Runs the program as started with `argc` arguments in `argv` (argv[0] is the program's
// name; the options and the path come after it) and answers its exit status. The iterations
// run on `route` where one is given, and in this process's own loop otherwise; a run for another
// engine without its route is handed to that engine's program.
int runConsole(int argc, const char* const* argv, const Console& console,
               SolveRoute* route = nullptr);

} // namespace itersolve
