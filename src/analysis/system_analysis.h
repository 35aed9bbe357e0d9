// The analysis of a system before its first sweep: what its entries say, and for each method
// the spectral radius of its iteration matrix, whether it converges, and the sweeps forecast
// for the change test; with the best relaxation factor.
#pragma once

#include "analysis/best_omega.h"
#include "analysis/matrix_properties.h"
#include "analysis/sweep_forecast.h"
#include "records/linear_system.h"
#include "solver/method.h"

#include <optional>
#include <vector>

namespace itersolve {

// The precision the forecasts are made for when none is given.
inline constexpr double ANALYSIS_PRECISION = 1e-6;

struct MethodAnalysis {
    Iteration iteration;
    std::optional<double> radius; // nothing: the eigen-method did not settle on it
    std::optional<SweepForecast> forecast;

    bool converges() const { return radius && *radius < 1; }
};

struct SystemAnalysis {
    int equations = 0;
    MatrixProperties properties;
    double precision = ANALYSIS_PRECISION;
    bool precisionGiven = false;
    int maxSweeps = 0;
    // Jacobi, Gauss-Seidel, and over-relaxation at the best factor; none where the methods
    // cannot start (an entry not finite, a zero on the diagonal).
    std::vector<MethodAnalysis> methods;
    std::optional<BestOmega> best;
};

SystemAnalysis analyzeSystem(const LinearSystem& system, std::optional<double> precision,
                             int maxSweeps);

// The best factor alone, for a run that asks for it without the analysis: nothing where the
// analysis would find none.
std::optional<BestOmega> bestOmegaFor(const LinearSystem& system);

// Whether the methods can start on a system with these properties: no entry that is not finite,
// no zero on the diagonal.
bool methodsCanStart(const MatrixProperties& properties);

} // namespace itersolve
