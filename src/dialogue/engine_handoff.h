// A run for PETSc's engine goes to the engine's own program, so that the program itself starts
// without the hundred libraries that PETSc and MPI bring.
#pragma once

#include "records/console.h"
#include "run/exit_status.h"

namespace itersolve {

// Replaces this process with the engine's program, found beside this one (or where the
// installation puts it), with the same arguments; answers only where it cannot, having said
// why: a usage error.
ExitStatus handOverToPetscEngine(const char* const* argv, const Console& console);

} // namespace itersolve
