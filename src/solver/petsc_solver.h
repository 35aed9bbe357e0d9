// The run on PETSc, shared by rows among the MPI processes (mpiexec -n N): the first process
// holds the dialogue, the loaded system and the observers; every process computes its rows of
// each iterate with PETSc's Krylov solvers and preconditioners, under this program's own test
// of when to stop.
#pragma once

#include "solver/solve_route.h"

namespace itersolve {

// Collective: PETSc starts (with its own options from the arguments and PETSC_OPTIONS) and ends
// with the object's life.
class PetscSession {
  public:
    PetscSession(int& argc, char**& argv);
    PetscSession(const PetscSession&) = delete;
    PetscSession& operator=(const PetscSession&) = delete;
    ~PetscSession();

    bool firstProcess() const { return rank == 0; }

  private:
    int rank = 0;
};

// The first process's route: each solve sends the run to the other processes, which join it.
class PetscRoute final : public SolveRoute {
  public:
    SolveOutcome solve(const LinearSystem& system, const Iteration& iteration, const StopRule& stop,
                       std::span<SweepObserver* const> observers) override;
};

// Whether the engine runs the method: the stationary methods but SSOR as PETSc's
// preconditioners, and cg unpreconditioned or with Jacobi's.
bool petscRuns(const Iteration& iteration);

// The first process's last word: every other process ends with this exit status.
void endOtherProcesses(int status);

// Every other process: joins each run the first one sends, until it ends them; answers the
// exit status it gave.
int serveFirstProcess();

} // namespace itersolve
