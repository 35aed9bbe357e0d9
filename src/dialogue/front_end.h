// The console front end: the whole dialogue of one run, on the streams it is given.
#pragma once

#include "records/console.h"

namespace itersolve {

inline constexpr int FILE_PATH_CAPACITY = 4096;

// Runs the program as started with `argc` arguments in `argv` (argv[0] is the program's
// name; the options and the path come after it) and answers its exit status.
int runConsole(int argc, const char* const* argv, const Console& console);

} // namespace itersolve
