// Algebraic multigrid from hypre's BoomerAMG: the hierarchy of coarser systems that the library
// builds from A's entries alone, and one V-cycle over it. The hierarchy is the library's own
// arithmetic: on one process and one thread a run repeats itself, but its last bits are not
// promised alike on every processor.
#pragma once

#include "records/linear_system.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace itersolve {

class SystemOperator;

class MultigridCycle {
  public:
    // Builds the hierarchy of the operator's matrix of n rows; a failure of the library is kept
    // (failure()), and then no cycle runs.
    MultigridCycle(const SystemOperator& A, int n);
    MultigridCycle(const MultigridCycle&) = delete;
    MultigridCycle& operator=(const MultigridCycle&) = delete;
    ~MultigridCycle();

    // One V-cycle towards b from x, in place; false, with failure() said, where the library
    // fails.
    bool cycle(const Vector& b, Vector& x);
    // What the library said when it failed, with its error code.
    const std::optional<std::string>& failure() const { return failure_; }

  private:
    struct Library; // hypre's objects
    bool check(int code, const char* what);

    std::unique_ptr<Library> library_;
    std::optional<std::string> failure_;
};

// At most the bytes that the hierarchy of a matrix of n rows and `nonzeros` stored entries takes,
// with the library's copy of the matrix: what the budget is held to before the set-up.
std::uint64_t multigridSetupBytes(std::uint64_t n, std::uint64_t nonzeros);

} // namespace itersolve
