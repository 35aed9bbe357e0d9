// What preconditions a Krylov method: z = M^-1 r for an M near A that is cheap to invert, a
// stationary method's splitting or a multigrid cycle.
#pragma once

#include "records/linear_system.h"

#include <memory>
#include <optional>
#include <string>

namespace itersolve {

class Splitting;
class SystemOperator;

class Preconditioner {
  public:
    Preconditioner() = default;
    Preconditioner(const Preconditioner&) = delete;
    Preconditioner& operator=(const Preconditioner&) = delete;
    virtual ~Preconditioner() = default;

    // z = M^-1 r, z sized to r.
    virtual void apply(const Vector& r, Vector& z) = 0;
    // Why M cannot be applied, where a library failed to make or apply it.
    virtual std::optional<std::string> failure() const { return std::nullopt; }
};

// The splitting's P as M, in the operator's arithmetic (Splitting::applyInverse). The operator
// must outlive the preconditioner.
std::unique_ptr<Preconditioner> splittingPreconditioner(std::unique_ptr<Splitting> splitting,
                                                        const SystemOperator& A);

} // namespace itersolve
