// The relaxation factor that makes over-relaxation contract fastest: the omega in (0, 2) whose
// iteration matrix has the smallest spectral radius.
#pragma once

#include "records/linear_system.h"

#include <optional>

namespace itersolve {

struct BestOmega {
    double omega;
    double radius; // the spectral radius of over-relaxation's matrix at omega
    // The radius is Young's omega - 1, not computed: past the dense size, where no method
    // settles on it. Exact wherever the matrix is consistently ordered.
    bool radiusByTheory = false;
};

// Up to WHOLE_DECOMPOSITION_LIMIT equations, searched on a grid of tenths, then by golden
// sections around the best of them, down to an interval of OMEGA_TOLERANCE: each step
// decomposes a matrix whole. Past that, where a step would take a second, the factor is
// Young's 2 / (1 + sqrt(1 - rho)) from Gauss-Seidel's spectral radius rho (the optimum itself
// wherever the matrix is consistently ordered, as the model problems are), with the radius there
// computed whole (past the dense size, taken as omega - 1, Young's radius there), or 1 where that
// radius is not below Gauss-Seidel's. Nothing when the radius could
// not be computed, or, past the limit, for rho >= 1. A must have no zero on its diagonal and only
// finite entries.
inline constexpr double OMEGA_TOLERANCE = 1e-6;
std::optional<BestOmega> findBestOmega(const LinearSystem& system, double gaussSeidelRadius);

} // namespace itersolve
