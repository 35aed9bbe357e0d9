#include "analysis/system_analysis.h"

#include "analysis/iteration_operator.h"
#include "analysis/spectral_radius.h"
#include "solver/stop_rule.h"

namespace itersolve {

namespace {

// Forecasts reach as far as a run can go.
constexpr long long FORECAST_HORIZON = MOST_SWEEPS;

MethodAnalysis analyzeMethod(const LinearSystem& system, const Iteration& iteration,
                             std::optional<double> knownRadius, double precision)
{
    const IterationOperator M(system, iteration);
    const std::optional<EigenPairs> pairs = dominantEigenPairs(M);
    MethodAnalysis analysis{iteration,
                            knownRadius ? knownRadius
                            : pairs     ? std::optional(pairs->radius())
                                        : spectralRadius(M),
                            std::nullopt};
    if (analysis.converges())
        analysis.forecast =
            forecastSweeps(M, pairs, *analysis.radius,
                           M.traits().dominantPairsMeet ? Dominant::MET : Dominant::APART,
                           firstChange(system, iteration), precision, FORECAST_HORIZON);
    return analysis;
}

} // namespace

std::optional<BestOmega> bestOmegaFor(const LinearSystem& system)
{
    if (!methodsCanStart(propertiesOf(system)))
        return std::nullopt;
    const std::optional<double> gaussSeidel =
        spectralRadius(IterationOperator(system, Iteration{Method::GAUSS_SEIDEL}));
    if (!gaussSeidel)
        return std::nullopt;
    return findBestOmega(system, *gaussSeidel);
}

std::optional<BestOmega> omegaForRun(const LinearSystem& system,
                                     const std::optional<BestOmega>& best, double precision)
{
    if (!best || system.n() > WHOLE_DECOMPOSITION_LIMIT)
        return best;
    std::vector<double> candidates{best->omega, 1};
    for (int step = -RUN_OMEGA_STEPS; step <= RUN_OMEGA_STEPS; ++step)
        if (const double omega = best->omega + step * RUN_OMEGA_STEP;
            step != 0 && omega > 0 && omega < 2)
            candidates.push_back(omega);
    std::optional<BestOmega> chosen;
    long long fewest = 0;
    for (const double omega : candidates) {
        const MethodAnalysis method =
            analyzeMethod(system, Iteration{Method::SOR, omega}, std::nullopt, precision);
        if (!method.converges() || !method.forecast || method.forecast->more)
            continue;
        const long long sweeps = method.forecast->sweeps;
        if (!chosen || sweeps < fewest || (sweeps == fewest && *method.radius < chosen->radius)) {
            chosen = BestOmega{omega, *method.radius};
            fewest = sweeps;
        }
    }
    return chosen ? chosen : best;
}

bool methodsCanStart(const MatrixProperties& properties)
{
    return !properties.notFiniteRow && !properties.zeroDiagonalRow;
}

SystemAnalysis analyzeSystem(const LinearSystem& system, std::optional<double> precision,
                             int maxSweeps)
{
    SystemAnalysis analysis;
    analysis.equations = system.n();
    analysis.properties = propertiesOf(system);
    analysis.precisionGiven = precision.has_value();
    analysis.precision = precision.value_or(ANALYSIS_PRECISION);
    analysis.maxSweeps = maxSweeps;
    if (!methodsCanStart(analysis.properties))
        return analysis;
    if (system.n() > LARGE_SYSTEM) {
        analysis.radiiComputed = false;
        return analysis;
    }
    analysis.methods.push_back(
        analyzeMethod(system, Iteration{Method::JACOBI}, std::nullopt, analysis.precision));
    analysis.methods.push_back(
        analyzeMethod(system, Iteration{Method::GAUSS_SEIDEL}, std::nullopt, analysis.precision));
    if (const std::optional<double> gaussSeidel = analysis.methods.back().radius)
        analysis.best = findBestOmega(system, *gaussSeidel);
    if (analysis.best)
        analysis.methods.push_back(analyzeMethod(system,
                                                 Iteration{Method::SOR, analysis.best->omega},
                                                 analysis.best->radius, analysis.precision));
    return analysis;
}

} // namespace itersolve
