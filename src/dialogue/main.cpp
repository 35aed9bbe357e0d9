// itersolve: solves a linear system A·x = b read from a file by the Jacobi or the
// Gauss-Seidel method, or by successive over-relaxation.
#include "dialogue/guarded_run.h"
#include "dialogue/standard_streams.h"
#include "run/exit_status.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <new>
#include <optional>
#include <unistd.h>

namespace itersolve {
namespace {

// Where memory ran out so far that not even the exception saying so could be made, the C++
// runtime ends the program through here without one: the same message and status as for any
// other lack of memory. With an exception of another kind, it is a fault: the usual abort.
[[noreturn]] void endForLackOfMemory()
{
    if (std::current_exception())
        std::abort();
    static constexpr char MESSAGE[] = "itersolve: not enough memory\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
    _exit(exitCode(ExitStatus::FAILURE));
}

} // namespace
} // namespace itersolve

int main(int argc, char** argv)
{
    // Over a file-size limit a write then fails with EFBIG, which is reported like any failed
    // write, instead of the signal ending the program without a word.
    itersolve::holdClosedStandardStreams();
    std::signal(SIGXFSZ, SIG_IGN);
    std::set_terminate(itersolve::endForLackOfMemory);
    // The threads that help with a large system allocate from the program's one heap: a heap of
    // their own would each reserve 64 MiB of address space, which a tight limit on it
    // (ulimit -v) that the program alone fits in cannot spare.
    mallopt(M_ARENA_MAX, 1);
    return itersolve::runGuarded(argc, argv);
}
