// itersolve-petsc: the program that `itersolve --engine=petsc` hands its run to, one process of
// mpiexec -n N each. The first process holds the dialogue and writes everything; the others
// join each run, write nothing and end with the first one's exit status.
#include "dialogue/guarded_run.h"
#include "dialogue/standard_streams.h"
#include "solver/petsc_solver.h"

#include <csignal>

int main(int argc, char** argv)
{
    itersolve::holdClosedStandardStreams();
    std::signal(SIGXFSZ, SIG_IGN);
    const itersolve::PetscSession session(argc, argv);
    if (!session.firstProcess())
        return itersolve::serveFirstProcess();
    itersolve::PetscRoute route;
    const int status = itersolve::runGuarded(argc, argv, &route);
    itersolve::endOtherProcesses(status);
    return status;
}
