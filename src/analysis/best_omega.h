// The relaxation factor that makes over-relaxation contract fastest: the omega in (0, 2) whose
// iteration matrix has the smallest spectral radius.
#pragma once

#include "records/linear_system.h"

#include <optional>

namespace itersolve {

// How the factor was found.
enum class OmegaFrom {
    SEARCH,        // searched, up to WHOLE_DECOMPOSITION_LIMIT equations
    YOUNG_ORDERED, // Young's, the matrix shown consistently ordered with real Jacobi eigenvalues:
                   // the best factor, its radius omega - 1
    YOUNG,         // Young's, the matrix not shown consistently ordered: maybe not the best
    NOT_YOUNG,     // 1, Young's factor being no better there, the matrix not shown so ordered
};

struct BestOmega {
    double omega;
    double radius; // the spectral radius of over-relaxation's matrix at omega
    // The radius is Young's omega - 1, not computed: exact where the matrix is consistently
    // ordered (OmegaFrom::YOUNG_ORDERED), and past the dense size, where no method settles on
    // it, taken so in any case.
    bool radiusByTheory = false;
    OmegaFrom from = OmegaFrom::SEARCH;
};

// Up to WHOLE_DECOMPOSITION_LIMIT equations, searched on a grid of tenths, then by golden
// sections around the best of them, down to an interval of OMEGA_TOLERANCE: each step
// decomposes a matrix whole. Past that, where a step would take a second, the factor is
// Young's 2 / (1 + sqrt(1 - rho)) from Gauss-Seidel's spectral radius rho. Where `youngHolds`
// (the matrix consistently ordered, its Jacobi eigenvalues real and below 1 in modulus) that is
// the optimum, with radius omega - 1. Elsewhere it may not be: its radius is computed whole, or
// 1 taken where that radius is not below Gauss-Seidel's; past the dense size omega - 1 is taken
// for its radius all the same. Nothing when the radius could not be computed, or, past the
// limit, where rho is not clearly below 1 (within RADIUS_ROUNDING of 1 or above: Young's factor
// would be 2 to the printed digits). A must have no zero on its diagonal and only finite entries.
inline constexpr double OMEGA_TOLERANCE = 1e-6;
std::optional<BestOmega> findBestOmega(const LinearSystem& system, double gaussSeidelRadius,
                                       bool youngHolds);

} // namespace itersolve
