// The multigrid library's session: hypre, and MPI beneath it, loaded where a method first needs
// them, not when the program starts (their dozens of shared libraries would cost every run 3 ms,
// and a run under a tight address-space limit would not start at all). MPI may be started once
// and ended once in a process, so the session is the process's own, ended as the process exits.
#pragma once

#include <HYPRE.h>
#include <HYPRE_IJ_mv.h>
#include <HYPRE_parcsr_ls.h>
#include <HYPRE_utilities.h>
#include <mpi.h>
#include <string>
#include <variant>

namespace itersolve {

// The library's functions that the multigrid calls, as loaded.
struct HypreCalls {
    MPI_Comm self{}; // the communicator of this process alone
    decltype(&HYPRE_DescribeError) describeError = nullptr;
    decltype(&HYPRE_ClearAllErrors) clearAllErrors = nullptr;
    decltype(&HYPRE_IJMatrixCreate) matrixCreate = nullptr;
    decltype(&HYPRE_IJMatrixSetObjectType) matrixSetObjectType = nullptr;
    decltype(&HYPRE_IJMatrixInitialize) matrixInitialize = nullptr;
    decltype(&HYPRE_IJMatrixSetValues) matrixSetValues = nullptr;
    decltype(&HYPRE_IJMatrixAssemble) matrixAssemble = nullptr;
    decltype(&HYPRE_IJMatrixGetObject) matrixGetObject = nullptr;
    decltype(&HYPRE_IJMatrixDestroy) matrixDestroy = nullptr;
    decltype(&HYPRE_IJVectorCreate) vectorCreate = nullptr;
    decltype(&HYPRE_IJVectorSetObjectType) vectorSetObjectType = nullptr;
    decltype(&HYPRE_IJVectorInitialize) vectorInitialize = nullptr;
    decltype(&HYPRE_IJVectorSetValues) vectorSetValues = nullptr;
    decltype(&HYPRE_IJVectorGetValues) vectorGetValues = nullptr;
    decltype(&HYPRE_IJVectorAssemble) vectorAssemble = nullptr;
    decltype(&HYPRE_IJVectorGetObject) vectorGetObject = nullptr;
    decltype(&HYPRE_IJVectorDestroy) vectorDestroy = nullptr;
    decltype(&HYPRE_BoomerAMGCreate) amgCreate = nullptr;
    decltype(&HYPRE_BoomerAMGDestroy) amgDestroy = nullptr;
    decltype(&HYPRE_BoomerAMGSetPrintLevel) amgSetPrintLevel = nullptr;
    decltype(&HYPRE_BoomerAMGSetLogging) amgSetLogging = nullptr;
    decltype(&HYPRE_BoomerAMGSetMaxIter) amgSetMaxIter = nullptr;
    decltype(&HYPRE_BoomerAMGSetTol) amgSetTol = nullptr;
    decltype(&HYPRE_BoomerAMGSetCoarsenType) amgSetCoarsenType = nullptr;
    decltype(&HYPRE_BoomerAMGSetInterpType) amgSetInterpType = nullptr;
    decltype(&HYPRE_BoomerAMGSetPMaxElmts) amgSetPMaxElmts = nullptr;
    decltype(&HYPRE_BoomerAMGSetStrongThreshold) amgSetStrongThreshold = nullptr;
    decltype(&HYPRE_BoomerAMGSetCycleRelaxType) amgSetCycleRelaxType = nullptr;
    decltype(&HYPRE_BoomerAMGSetup) amgSetup = nullptr;
    decltype(&HYPRE_BoomerAMGSolve) amgSolve = nullptr;
};

// Loads hypre and starts MPI and hypre for this process alone, on one thread, unless they are
// started already: the library's calls, or why they could not be had.
std::variant<const HypreCalls*, std::string> startLibrarySession();

} // namespace itersolve
