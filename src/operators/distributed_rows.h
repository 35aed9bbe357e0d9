// A system's rows shared out among the MPI processes of a PETSc run: the first process holds the
// loaded system and sends every other one its block of consecutive rows, as a PETSc matrix and
// vectors whose rows each process owns alone.
#pragma once

#include "records/linear_system.h"

#include <petscmat.h>

namespace itersolve {

// How many of n rows the process `rank` of `size` owns: n / size, one more for the first
// n % size processes, as PETSc shares them out itself.
PetscInt rowsOwnedBy(int rank, int size, PetscInt n);

// The matrix and the vectors b and x0 of a distributed system; each process owns its rows of
// all three.
struct DistributedSystem {
    Mat A = nullptr;
    Vec b = nullptr;
    Vec x0 = nullptr;

    DistributedSystem() = default;
    DistributedSystem(const DistributedSystem&) = delete;
    DistributedSystem& operator=(const DistributedSystem&) = delete;
    ~DistributedSystem();
};

// Collective: the first process gives its loaded system (the others nothing) and every process
// its count of equations, n.
void distribute(const LinearSystem* system, PetscInt n, DistributedSystem& into);

} // namespace itersolve
