#include "dialogue/guarded_run.h"

#include "dialogue/front_end.h"
#include "dialogue/output_channel.h"
#include "run/exit_status.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <unistd.h>

namespace itersolve {

namespace {

int runReportingLostOutput(int argc, char** argv, OutputChannel& out, SolveRoute* route)
{
    const int status =
        runConsole(argc, argv, Console{stdin, out.stream(), stderr, 0, out.errorState()}, route);
    // Output that did not arrive is a failure, whatever the run itself would have answered.
    if (const int error = out.finish()) {
        std::fprintf(stderr, "Failed to write the output: %s\n", std::strerror(error));
        return exitCode(ExitStatus::FAILURE);
    }
    return status;
}

} // namespace

// A run out of memory ends with a message and a status of its own, even where not even the
// output's buffer could be had.
int runGuarded(int argc, char** argv, SolveRoute* route)
{
    std::optional<OutputChannel> out;
    try {
        return runReportingLostOutput(argc, argv, out.emplace(STDOUT_FILENO), route);
    } catch (const std::bad_alloc&) {
        // What was written so far goes out, so that the message follows it; no result is claimed.
        if (out)
            out->finish();
        std::fputs("itersolve: not enough memory\n", stderr);
        return exitCode(ExitStatus::FAILURE);
    }
}

} // namespace itersolve
