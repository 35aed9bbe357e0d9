#include "analysis/system_analysis.h"

#include "analysis/chebyshev_forecast.h"
#include "analysis/iteration_operator.h"
#include "analysis/jacobi_cg_forecast.h"
#include "analysis/portable_math.h"
#include "analysis/spectral_radius.h"
#include "analysis/swept_form.h"
#include "analysis/symmetrizing_scales.h"
#include "analysis/tridiagonal_radius.h"
#include "operators/operator_of.h"
#include "solver/stop_rule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace itersolve {

namespace {

// Forecasts reach as far as a run can go.
constexpr long long FORECAST_HORIZON = MOST_SWEEPS;

// A radius known otherwise than from the eigenpairs themselves, and how far the pairs' may be
// from it: Arnoldi's pairs whose largest modulus is not the radius are not eigenpairs (Ritz
// values of a long Jordan block at 0 pass for eigenvalues of moduli well above the radius).
constexpr double PAIRS_AGREEMENT = 1e-6;

// The largest magnitude of a vector's values; infinite where one is not finite.
double largestMagnitude(const std::vector<double>& values)
{
    double largest = 0;
    for (const double value : values) {
        if (!std::isfinite(value))
            return std::numeric_limits<double>::infinity();
        largest = std::fmax(largest, std::fabs(value));
    }
    return largest;
}

// The first change swept by M with b = 0: nothing where it does not shrink below a millionth of
// itself (or is zero to start with), so that only iterates that surely shrink overrule the
// eigenvalues.
constexpr double SURE_SHRINK = 1e-6;

std::optional<SweptChanges> sweptChanges(const IterationOperator& M, const Vector& firstChange)
{
    std::vector<double> d = firstChange.data;
    const double start = largestMagnitude(d);
    if (!(start > 0) || !std::isfinite(start))
        return std::nullopt;
    SweptChanges swept;
    std::vector<double> next(d.size());
    const int most = sweepsOfTheCheck(M.n());
    for (int sweep = 1; sweep <= most; ++sweep) {
        M.apply(d.data(), next.data());
        d.swap(next);
        const double now = largestMagnitude(d);
        if (!std::isfinite(now))
            return std::nullopt;
        swept.sweeps = sweep;
        swept.largestGrowth = std::fmax(swept.largestGrowth, now / start);
        swept.shrink = now / start;
        if (now == 0)
            break;
    }
    return swept.shrink < SURE_SHRINK ? std::optional(swept) : std::nullopt;
}

} // namespace

int sweepsOfTheCheck(int equations) { return std::min(4 * equations + 100, 2000); }

namespace {

// Whether a count of sweeps off a forecast by `miss` is near enough to it: a tenth of it, or 2.
bool withinTheBand(double miss, long long forecast)
{
    return miss <= std::max(2.0, 0.1 * static_cast<double>(forecast));
}

// The eigenvalues' forecast against the changes themselves: a linear iteration's changes follow
// d_{k+1} = M d_k, so the first change swept with b = 0 shows at which sweep the run's change
// test is met. The far-from-normal check's sweeps check it: a forecast off by more than a tenth
// (and 2 sweeps) gives way to the sweeps' count, since a matrix far from normal follows a
// transient that its eigenvalues do not show; one not met within the sweeps though they reach
// twice itself, or met only by values that are not finite, is no forecast. A forecast past the
// check's sweeps stands unchecked: sweeps that cannot reach it would cost the most where they
// tell the least (a million equations' 2000 sweeps take ten seconds). A forecast the sweeps do
// not confirm is none all the same where `transientSweeps`, the sweeps that a transient known
// from the matrix's structure may add, is outside the band.
std::optional<SweepForecast> checkedForecast(const IterationOperator& M, const Vector& firstChange,
                                             const SweepForecast& forecast, double precision,
                                             double transientSweeps)
{
    const long long most = sweepsOfTheCheck(M.n());
    const std::optional<SweepForecast> unconfirmed =
        withinTheBand(transientSweeps, forecast.sweeps) ? std::optional(forecast) : std::nullopt;
    if (forecast.more)
        return forecast;
    if (forecast.sweeps > most)
        return unconfirmed;
    std::vector<double> d = firstChange.data;
    std::vector<double> next(d.size());
    for (long long sweep = 1; sweep <= most; ++sweep) {
        const double largest = largestMagnitude(d);
        if (!std::isfinite(largest))
            return std::nullopt;
        if (largest <= precision) {
            const double miss = std::fabs(static_cast<double>(sweep - forecast.sweeps));
            return withinTheBand(miss, forecast.sweeps) ? forecast : SweepForecast{sweep};
        }
        M.apply(d.data(), next.data());
        d.swap(next);
    }
    return most >= 2 * forecast.sweeps ? std::nullopt : unconfirmed;
}

// The sweeps it takes a change that shrinks by `radius` a sweep to shrink by the similarity's
// condition number, whose logarithm is given.
double transientSweepsOf(double logSimilarityCondition, double radius)
{
    return logSimilarityCondition > 0 && radius > 0 ? logSimilarityCondition / -portableLog(radius)
                                                    : 0;
}

// `logSimilarityCondition`: where Jacobi's matrix is diagonally similar to a symmetric one, the
// logarithm of the similarity's condition number (0 elsewhere); every splitting's matrix is then
// similar by it to that of the symmetric side.
MethodAnalysis analyzeMethod(const LinearSystem& system, const Iteration& iteration,
                             std::optional<double> knownRadius, double precision,
                             bool pairsMustAgree = false, double logSimilarityCondition = 0)
{
    const IterationOperator M(system, iteration);
    std::optional<EigenPairs> pairs = dominantEigenPairs(M);
    if (pairs && knownRadius && pairsMustAgree &&
        !(std::fabs(pairs->radius() - *knownRadius) <= PAIRS_AGREEMENT * *knownRadius))
        pairs.reset();
    MethodAnalysis analysis{iteration,
                            knownRadius ? knownRadius
                            : pairs     ? std::optional(pairs->radius())
                                        : spectralRadius(M),
                            std::nullopt};
    const Vector first = firstChange(system, iteration);
    if (analysis.converges()) {
        const std::optional<SweepForecast> forecast =
            forecastSweeps(M, pairs, *analysis.radius,
                           M.traits().dominantPairsMeet ? Dominant::MET : Dominant::APART, first,
                           precision, FORECAST_HORIZON);
        if (forecast)
            analysis.forecast =
                checkedForecast(M, first, *forecast, precision,
                                transientSweepsOf(logSimilarityCondition, *analysis.radius));
    } else if (analysis.radius)
        analysis.swept = sweptChanges(M, first);
    return analysis;
}

// Conjugate gradients need a symmetric positive definite matrix: a symmetric one with a positive
// diagonal that the factorisation has not shown indefinite, within Lanczos's reach.
bool suitsConjugateGradients(const LinearSystem& system, const MatrixProperties& properties)
{
    if (!properties.symmetric || properties.definiteness == Definiteness::NOT_POSITIVE ||
        system.n() > LARGEST_LANCZOS)
        return false;
    const std::optional<std::vector<double>> diagonal = diagonalOfOneSign(system);
    return diagonal && diagonal->front() > 0;
}

// Past LARGE_SYSTEM equations, where one more Lanczos run takes as long as the rest of the
// analysis: a consistently ordered matrix's Jacobi eigenvalues come in pairs ±μ, so the ends of
// Jacobi's spectrum are ±ρ and its radius gives D^-1 A's condition number (1 + ρ) / (1 - ρ).
std::optional<KrylovForecast> orderedJacobiForecast(const LinearSystem& system,
                                                    const SystemAnalysis& analysis)
{
    if (system.n() <= LARGE_SYSTEM || !analysis.properties.consistentlyOrdered ||
        analysis.methods.empty())
        return std::nullopt;
    const std::optional<double> radius = analysis.methods.front().radius;
    if (!radius || !(*radius < 1))
        return std::nullopt;
    const double condition = (1 + *radius) / (1 - *radius);
    return KrylovForecast{condition,
                          conjugateGradientSteps(condition, analysis.precision, system.n())};
}

// Conjugate gradients' forecasts, plain and preconditioned by Jacobi's splitting.
void analyzeKrylov(const LinearSystem& system, SystemAnalysis& analysis,
                   const std::function<void(const char*)>& step)
{
    step("the condition number for conjugate gradients preconditioned by Jacobi");
    std::optional<KrylovForecast> underJacobi = orderedJacobiForecast(system, analysis);
    if (!underJacobi)
        underJacobi = forecastJacobiConjugateGradients(system, analysis.precision);
    step("the condition number for conjugate gradients");
    const bool withinReach = plainConditionWithinReach(system);
    analysis.krylov.push_back(
        {Iteration{Method::CG},
         withinReach ? forecastConjugateGradients(system, underJacobi, analysis.precision)
                     : std::nullopt,
         withinReach});
    analysis.krylov.push_back(
        {Iteration{.method = Method::CG, .preconditioner = Method::JACOBI}, underJacobi});
}

// Over-relaxation at the best factor; at a factor of 1 it is Gauss-Seidel's very iteration,
// which has one radius and one forecast, however each was found.
MethodAnalysis sorAtTheBest(const LinearSystem& system, const SystemAnalysis& analysis)
{
    const Iteration sor{Method::SOR, analysis.best->omega};
    if (analysis.best->omega != 1)
        return analyzeMethod(system, sor, analysis.best->radius, analysis.precision, false,
                             analysis.logSimilarityCondition);
    MethodAnalysis gaussSeidel = analysis.methods.back();
    gaussSeidel.iteration = sor;
    return gaussSeidel;
}

} // namespace

namespace {

// Jacobi's radius where its matrix is diagonally similar to a symmetric one, past the size
// decomposed whole: exactly for a tridiagonal matrix, by Lanczos between the scales otherwise.
void similarJacobiRadius(const LinearSystem& system, StructuredRadii& radii)
{
    if (const std::optional<TridiagonalJacobi> tridiagonal = tridiagonalJacobi(system.sparse)) {
        radii.jacobi = tridiagonal->radius;
        radii.logSimilarityCondition = tridiagonal->logSimilarityCondition;
    } else if (const std::optional<SymmetrizingScales> scales = symmetrizingScales(system.sparse)) {
        radii.jacobi = jacobiRadiusBetweenScales(
            IterationOperator(system, Iteration{Method::JACOBI}), scales->scales);
        radii.logSimilarityCondition = scales->logCondition;
    }
}

} // namespace

StructuredRadii structuredRadii(const LinearSystem& system, const MatrixProperties& properties)
{
    StructuredRadii radii;
    const int n = system.n();
    if (n <= WHOLE_DECOMPOSITION_LIMIT || n > LARGEST_LANCZOS || !methodsCanStart(properties))
        return radii;
    const std::optional<std::vector<double>> diagonal =
        properties.symmetric ? diagonalOfOneSign(system) : std::nullopt;
    if (diagonal)
        radii.jacobi =
            symmetricJacobiRadius(IterationOperator(system, Iteration{Method::JACOBI}), *diagonal);
    else if (n > LARGEST_WHOLE_SOR && system.isSparse())
        similarJacobiRadius(system, radii);
    if (radii.jacobi && properties.consistentlyOrdered)
        radii.gaussSeidel = *radii.jacobi * *radii.jacobi;
    return radii;
}

std::optional<BestOmega> bestOmegaFor(const LinearSystem& given)
{
    const MatrixProperties properties = propertiesOf(given);
    if (!methodsCanStart(properties))
        return std::nullopt;
    const std::optional<LinearSystem> sparse = sparseFormForTheSweeps(given);
    const LinearSystem& system = sparse ? *sparse : given;
    const StructuredRadii radii = structuredRadii(system, properties);
    const std::optional<double> gaussSeidel =
        radii.gaussSeidel
            ? radii.gaussSeidel
            : spectralRadius(IterationOperator(system, Iteration{Method::GAUSS_SEIDEL}));
    if (!gaussSeidel)
        return std::nullopt;
    return findBestOmega(system, *gaussSeidel, radii.gaussSeidel.has_value());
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

ChebyshevAnalysis analyzeChebyshev(const LinearSystem& system, const MatrixProperties& properties,
                                   const Iteration& iteration, double precision)
{
    ChebyshevAnalysis analysis{iteration, chebyshevBounds(system, properties, iteration)};
    if (!analysis.bounds.interval)
        return analysis;
    Iteration stationary = iteration;
    stationary.method = iteration.over;
    // The first step is x_0 + gamma (T(x_0) - x_0).
    const EigenvalueInterval& spectrum = *analysis.bounds.interval;
    const double lowest = spectrum.symmetric ? -spectrum.highest : spectrum.lowest;
    const double gamma = 2 / ((2 - lowest) - spectrum.highest);
    const double first = gamma * largestMagnitude(firstChange(system, stationary).data);
    analysis.forecast = chebyshevSweeps(spectrum, first, precision, FORECAST_HORIZON);
    return analysis;
}

bool methodsCanStart(const MatrixProperties& properties)
{
    return !properties.notFiniteRow && !properties.zeroDiagonalRow;
}

namespace {

// What the entries say, before any sweep: the properties, the condition, the run's figures.
SystemAnalysis analyzeEntries(const LinearSystem& system, std::optional<double> precision,
                              int maxSweeps, std::uint64_t memoryBudget)
{
    SystemAnalysis analysis;
    analysis.equations = system.n();
    analysis.properties = propertiesOf(system);
    analysis.solutionIsOnes = system.solutionIsOnes;
    if (!analysis.properties.notFiniteRow)
        analysis.condition = estimateCondition(system, memoryBudget);
    analysis.precisionGiven = precision.has_value();
    analysis.precision = precision.value_or(ANALYSIS_PRECISION);
    analysis.maxSweeps = maxSweeps;
    return analysis;
}

} // namespace

SystemAnalysis analyzeSystem(const LinearSystem& given, std::optional<double> precision,
                             int maxSweeps, const AnalysisSteps& steps, std::uint64_t memoryBudget)
{
    const auto step = [&steps](const char* name) {
        if (steps)
            steps(name);
    };
    step("the matrix's properties");
    SystemAnalysis analysis = analyzeEntries(given, precision, maxSweeps, memoryBudget);
    if (!methodsCanStart(analysis.properties))
        return analysis;
    const std::optional<LinearSystem> sparse = sparseFormForTheSweeps(given);
    const LinearSystem& system = sparse ? *sparse : given;
    step("the spectral radii of the matrix's structure");
    const StructuredRadii radii = structuredRadii(system, analysis.properties);
    if (system.n() > LARGE_SYSTEM && !radii.jacobi) {
        analysis.radiiComputed = false;
        return analysis;
    }
    step("Jacobi's spectral radius");
    analysis.logSimilarityCondition = radii.logSimilarityCondition;
    analysis.methods.push_back(analyzeMethod(system, Iteration{Method::JACOBI}, radii.jacobi,
                                             analysis.precision, true,
                                             radii.logSimilarityCondition));
    step("Gauss\u2013Seidel's spectral radius");
    analysis.methods.push_back(analyzeMethod(system, Iteration{Method::GAUSS_SEIDEL},
                                             radii.gaussSeidel, analysis.precision, true,
                                             radii.logSimilarityCondition));
    step("the best factor \u03c9");
    if (const std::optional<double> gaussSeidel = analysis.methods.back().radius)
        analysis.best = findBestOmega(system, *gaussSeidel, radii.gaussSeidel.has_value());
    step("SOR's spectral radius");
    if (analysis.best)
        analysis.methods.push_back(sorAtTheBest(system, analysis));
    if (suitsConjugateGradients(system, analysis.properties))
        analyzeKrylov(system, analysis, step);
    return analysis;
}

} // namespace itersolve
