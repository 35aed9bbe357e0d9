// The analysis of a system before its first sweep: what its entries say, and for each method
// the spectral radius of its iteration matrix, whether it converges, and the sweeps forecast
// for the change test; with the best relaxation factor.
#pragma once

#include "analysis/best_omega.h"
#include "analysis/cg_forecast.h"
#include "analysis/chebyshev_bounds.h"
#include "analysis/condition_estimate.h"
#include "analysis/matrix_properties.h"
#include "analysis/sweep_forecast.h"
#include "methods/method_registry.h"
#include "reading/matrix_market.h"
#include "records/linear_system.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace itersolve {

// The precision the forecasts are made for when none is given.
inline constexpr double ANALYSIS_PRECISION = 1e-6;

// Where the eigenvalues say a method diverges, what its sweeps with b = 0 do to its first change
// over a few times n sweeps. A matrix far from normal has eigenvalues so ill-conditioned that
// the rounded matrix's say nothing of its iterates, which then shrink after a long transient.
struct SweptChanges {
    int sweeps = 0;           // how many were swept
    double largestGrowth = 1; // the most the change's largest magnitude grew by on the way
    double shrink = 1;        // what it was multiplied by over all of them
};

// How many sweeps the check takes: a few times the transient of a matrix far from normal, which
// lasts about n sweeps, within a bound on its cost.
int sweepsOfTheCheck(int equations);

struct MethodAnalysis {
    Iteration iteration;
    std::optional<double> radius; // nothing: the eigen-method did not settle on it
    std::optional<SweepForecast> forecast;
    // Only where the eigenvalues say it diverges and the sweeps shrink the change all the same:
    // the radius does not decide then.
    std::optional<SweptChanges> swept = std::nullopt;

    bool converges() const { return radius && *radius < 1 - RADIUS_ROUNDING; }
};

// Chebyshev's semi-iteration over a stationary method, as a run asks for it: the interval of
// that method's eigenvalues (or why there is none) and the sweeps forecast from it.
struct ChebyshevAnalysis {
    Iteration iteration;
    ChebyshevBounds bounds;
    std::optional<SweepForecast> forecast = std::nullopt;
};

// A Krylov method's forecast: conjugate gradients, plain or preconditioned by Jacobi's splitting.
struct KrylovAnalysis {
    Iteration iteration;
    std::optional<KrylovForecast> forecast; // nothing: the ends of the spectrum did not settle
    bool computed = true; // false: past the size where they are sought (forecast then nothing)
};

struct SystemAnalysis {
    int equations = 0;
    MatrixProperties properties;
    ConditionEstimate condition; // where the entries are all finite
    bool solutionIsOnes = false; // b was made as A·(1, ..., 1)
    double precision = ANALYSIS_PRECISION;
    bool precisionGiven = false;
    int maxSweeps = 0;
    // Jacobi, Gauss-Seidel, and over-relaxation at the best factor; none where the methods
    // cannot start (an entry not finite, a zero on the diagonal).
    std::vector<MethodAnalysis> methods;
    std::optional<BestOmega> best;
    // Where the matrix's structure gives it, how far from normal its iteration matrices are
    // (StructuredRadii::logSimilarityCondition).
    double logSimilarityCondition = 0;
    // False past LARGE_SYSTEM equations where the matrix's structure gives no radius: `methods`
    // is then empty.
    bool radiiComputed = true;
    // For a symmetric matrix with a positive diagonal, not shown indefinite: conjugate gradients'
    // forecasts, plain and preconditioned by Jacobi's splitting; none for any other.
    std::vector<KrylovAnalysis> krylov;
    // Only where the run is Chebyshev's (--method=chebyshev).
    std::optional<ChebyshevAnalysis> chebyshev = std::nullopt;
};

// What the analysis is working on, told as each part begins ("the spectral radius of Jacobi"):
// for whoever shows how a long analysis goes.
using AnalysisSteps = std::function<void(const char* step)>;

// `memoryBudget` bounds the memory of the system and a sparse factorisation of it together.
SystemAnalysis analyzeSystem(const LinearSystem& system, std::optional<double> precision,
                             int maxSweeps, const AnalysisSteps& steps = {},
                             std::uint64_t memoryBudget = DEFAULT_MEMORY_BUDGET);

// The factor a run with --omega=auto takes: of the best factor, the factors within
// RUN_OMEGA_REACH of it in steps of RUN_OMEGA_STEP and 1, the one with the fewest sweeps
// forecast for the run's precision (the smallest spectral radius among equals): for short runs
// the first sweeps count as much as the rate. Past WHOLE_DECOMPOSITION_LIMIT equations, or
// without a forecast, the best factor itself. Nothing where the analysis finds no best factor.
inline constexpr double RUN_OMEGA_STEP = 0.01;
inline constexpr int RUN_OMEGA_STEPS = 20;
std::optional<BestOmega> omegaForRun(const LinearSystem& system,
                                     const std::optional<BestOmega>& best, double precision);

// Jacobi's and Gauss-Seidel's radii past WHOLE_DECOMPOSITION_LIMIT equations where the matrix's
// structure gives them more surely than Arnoldi on the sweeps: Jacobi's by Lanczos for a
// symmetric matrix whose diagonal is of one sign, and exactly for a tridiagonal one past
// LARGEST_WHOLE_SOR equations whose Jacobi matrix is diagonally similar to a symmetric one
// (whose eigenvectors, far from normal, Arnoldi cannot settle on); Gauss-Seidel's as its square
// where the matrix is also consistently ordered, as a tridiagonal one always is (its eigenvalues
// are then the squares of Jacobi's, and half of them 0, in a Jordan block that Arnoldi takes for
// eigenvalues of larger moduli). Nothing of either elsewhere.
struct StructuredRadii {
    std::optional<double> jacobi;
    std::optional<double> gaussSeidel;
    // Of a tridiagonal matrix, the logarithm of the condition number of the diagonal similarity
    // that makes Jacobi's matrix symmetric (0 elsewhere): how far from normal the matrices are.
    double logSimilarityCondition = 0;
};
StructuredRadii structuredRadii(const LinearSystem& system, const MatrixProperties& properties);

// The best factor alone, for a run that asks for it without the analysis: nothing where the
// analysis would find none.
std::optional<BestOmega> bestOmegaFor(const LinearSystem& system);

// Chebyshev's semi-iteration over `iteration.over` at its factor: the interval and, for the change
// test at the precision, the sweeps forecast from the first step's change.
ChebyshevAnalysis analyzeChebyshev(const LinearSystem& system, const MatrixProperties& properties,
                                   const Iteration& iteration, double precision);

// Whether the methods can start on a system with these properties: no entry that is not finite,
// no zero on the diagonal.
bool methodsCanStart(const MatrixProperties& properties);

} // namespace itersolve
