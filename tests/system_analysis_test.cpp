// The analysis before the first sweep: the spectral radii against the model problem's formulas
// and the textbook pairs, the findings of the entries, and the forecasts and the run's factor
// against the runs themselves on generated systems of several kinds.
#include "analysis/portable_math.h"
#include "analysis/system_analysis.h"
#include "solver/iterative_solver.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

using namespace itersolve;

namespace {

LinearSystem systemOf(const std::vector<std::vector<double>>& rows, std::vector<double> b)
{
    const int n = static_cast<int>(rows.size());
    LinearSystem system{createMatrix(), createVector(), createVector()};
    createMatrixRows(system.A, n);
    initVector(system.x, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            system.A.data[i][j] = rows[i][j];
    system.b.data = std::move(b);
    return system;
}

// The 5-point Laplacian on an m x m grid, rows in the grid's natural order.
LinearSystem modelProblem(int m)
{
    const int n = m * m;
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const int k = i * m + j;
            rows[k][k] = 4;
            if (i > 0)
                rows[k][k - m] = -1;
            if (i < m - 1)
                rows[k][k + m] = -1;
            if (j > 0)
                rows[k][k - 1] = -1;
            if (j < m - 1)
                rows[k][k + 1] = -1;
        }
    return systemOf(rows, std::vector<double>(n, 1));
}

const MethodAnalysis& methodOf(const SystemAnalysis& analysis, Method method)
{
    for (const MethodAnalysis& m : analysis.methods)
        if (m.iteration.method == method)
            return m;
    throw std::logic_error("method not analysed");
}

double relative(double value, double expected) { return std::fabs(value - expected) / expected; }

class ModelProblem : public testing::TestWithParam<int> {};

TEST_P(ModelProblem, RadiiAndBestFactorMatchTheFormulas)
{
    const int m = GetParam();
    const double h = 1.0 / (m + 1);
    const double c = std::cos(std::numbers::pi * h);
    const SystemAnalysis analysis = analyzeSystem(modelProblem(m), std::nullopt, 100);
    EXPECT_LT(relative(*methodOf(analysis, Method::JACOBI).radius, c), 1e-10);
    EXPECT_LT(relative(*methodOf(analysis, Method::GAUSS_SEIDEL).radius, c * c), 1e-10);
    ASSERT_TRUE(analysis.best);
    EXPECT_NEAR(analysis.best->omega, 2 / (1 + std::sin(std::numbers::pi * h)), 1e-4);
    EXPECT_NEAR(analysis.best->radius, analysis.best->omega - 1, 1e-3);
    EXPECT_EQ(*methodOf(analysis, Method::SOR).radius, analysis.best->radius);
}

INSTANTIATE_TEST_SUITE_P(Grids, ModelProblem, testing::Values(4, 8, 12, 16, 22));

// The classic 3 x 3 pairs: one method converges and the other diverges.
TEST(Analysis, TextbookPairsTellTheMethodsApart)
{
    const SystemAnalysis jacobiOnly =
        analyzeSystem(systemOf({{1, 2, -2}, {1, 1, 1}, {2, 2, 1}}, {1, 2, 3}), 1e-6, 100);
    // Jacobi's matrix is nilpotent, its zero eigenvalue a block of three: rounding of size
    // 1e-16 moves it by about the cube root of that.
    EXPECT_NEAR(*methodOf(jacobiOnly, Method::JACOBI).radius, 0, 1e-4);
    EXPECT_EQ(methodOf(jacobiOnly, Method::JACOBI).forecast->sweeps, 4);
    EXPECT_NEAR(*methodOf(jacobiOnly, Method::GAUSS_SEIDEL).radius, 2, 1e-12);
    EXPECT_FALSE(methodOf(jacobiOnly, Method::GAUSS_SEIDEL).converges());
    EXPECT_FALSE(methodOf(jacobiOnly, Method::GAUSS_SEIDEL).forecast);

    const SystemAnalysis gaussSeidelOnly =
        analyzeSystem(systemOf({{2, -1, 1}, {2, 2, 2}, {-1, -1, 2}}, {1, 2, 3}), 1e-6, 100);
    EXPECT_NEAR(*methodOf(gaussSeidelOnly, Method::JACOBI).radius, std::sqrt(5.0) / 2, 1e-12);
    EXPECT_FALSE(methodOf(gaussSeidelOnly, Method::JACOBI).converges());
    EXPECT_NEAR(*methodOf(gaussSeidelOnly, Method::GAUSS_SEIDEL).radius, 0.5, 1e-12);
}

TEST(Analysis, FindingsOfTheEntries)
{
    const MatrixProperties strict = propertiesOf(systemOf({{4, 1}, {1, 3}}, {1, 2}));
    EXPECT_EQ(strict.dominance, Dominance::STRICT);
    EXPECT_TRUE(strict.symmetric);
    EXPECT_EQ(strict.definiteness, Definiteness::SHOWN);

    const MatrixProperties weak =
        propertiesOf(systemOf({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, {1, 1, 1}));
    EXPECT_EQ(weak.dominance, Dominance::WEAK);
    EXPECT_EQ(weak.dominanceRow, 2);

    const MatrixProperties none = propertiesOf(systemOf({{1, 0.5}, {3, 1}}, {1, 1}));
    EXPECT_EQ(none.dominance, Dominance::NONE);
    EXPECT_EQ(none.dominanceRow, 2);
    EXPECT_FALSE(none.symmetric);
    EXPECT_EQ(none.asymmetricEntry, std::pair(1, 2));
    EXPECT_EQ(none.definiteness, Definiteness::NOT_CHECKED);

    const MatrixProperties indefinite = propertiesOf(systemOf({{1, 2}, {2, 1}}, {1, 1}));
    EXPECT_EQ(indefinite.definiteness, Definiteness::NOT_POSITIVE);
}

TEST(Analysis, ZeroOnTheDiagonalStopsTheMethodsOnly)
{
    const SystemAnalysis analysis =
        analyzeSystem(systemOf({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, {1, 1, 1}), 1e-6, 100);
    EXPECT_EQ(analysis.properties.zeroDiagonalRow, 2);
    EXPECT_TRUE(analysis.properties.symmetric);
    EXPECT_TRUE(analysis.methods.empty());
    EXPECT_FALSE(analysis.best);
}

TEST(Analysis, EntryNotFiniteStopsEverything)
{
    for (const double bad :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        LinearSystem system = systemOf({{4, 1}, {1, 3}}, {1, 2});
        system.A.data[1][0] = bad;
        SystemAnalysis analysis = analyzeSystem(system, 1e-6, 100);
        EXPECT_EQ(analysis.properties.notFiniteRow, 2);
        EXPECT_TRUE(analysis.methods.empty());
        system.A.data[1][0] = 1;
        system.x.data[0] = bad;
        analysis = analyzeSystem(system, 1e-6, 100);
        EXPECT_EQ(analysis.properties.notFiniteRow, 1);
        EXPECT_TRUE(analysis.methods.empty());
    }
}

TEST(Analysis, OneEquationIsSolvedInOneSweep)
{
    const SystemAnalysis analysis = analyzeSystem(systemOf({{2}}, {3}), 1e-6, 100);
    for (const MethodAnalysis& method : analysis.methods) {
        EXPECT_EQ(*method.radius, 0);
        EXPECT_EQ(method.forecast->sweeps, 2); // the second sweep changes nothing
    }
}

// Past the 100 equations decomposed whole, Arnoldi on the zero matrices of a diagonal system
// breaks down (its Schur decomposition throws); the whole decomposition then finds the radii.
TEST(Analysis, DiagonalPastTheWholeDecompositionHasRadiiOfZero)
{
    for (const int n : {101, 300}) {
        std::vector<std::vector<double>> rows(n, std::vector<double>(n));
        for (int i = 0; i < n; ++i)
            rows[i][i] = 2;
        const SystemAnalysis analysis =
            analyzeSystem(systemOf(rows, std::vector<double>(n, 1)), 1e-6, 100);
        ASSERT_EQ(analysis.methods.size(), 3u) << n;
        for (const MethodAnalysis& method : analysis.methods) {
            EXPECT_EQ(method.radius, 0) << n;
            ASSERT_TRUE(method.forecast) << n;
            EXPECT_EQ(method.forecast->sweeps, 2) << n; // the second sweep changes nothing
        }
        ASSERT_TRUE(analysis.best) << n;
        EXPECT_EQ(analysis.best->omega, 1) << n;
    }
}

// Found by the dialogue fuzzer: finite entries whose first sweep overflows.
TEST(Analysis, FirstSweepThatOverflowsHasNoForecast)
{
    LinearSystem system = systemOf({{4.9e-324}}, {-88.502399110914212});
    system.x.data[0] = 581.62927641651549;
    const SystemAnalysis analysis = analyzeSystem(system, 1e-6, 100);
    ASSERT_EQ(analysis.methods.size(), 3u);
    for (const MethodAnalysis& method : analysis.methods)
        EXPECT_FALSE(method.forecast);
}

TEST(Analysis, SingularSystemDoesNotConverge)
{
    const SystemAnalysis analysis = analyzeSystem(systemOf({{1, 1}, {1, 1}}, {1, 2}), 1e-6, 100);
    EXPECT_NEAR(*methodOf(analysis, Method::JACOBI).radius, 1, 1e-12);
    EXPECT_FALSE(methodOf(analysis, Method::JACOBI).converges());
    EXPECT_FALSE(methodOf(analysis, Method::GAUSS_SEIDEL).converges());
}

TEST(Analysis, ForecastBeyondTheLimitIsSaidSo)
{
    const SystemAnalysis analysis = analyzeSystem(modelProblem(8), 1e-6, 100);
    const SweepForecast& jacobi = *methodOf(analysis, Method::JACOBI).forecast;
    EXPECT_GT(jacobi.sweeps, 100);
    EXPECT_FALSE(jacobi.more);
}

// Systems of the kinds users bring: strictly dominant, symmetric positive definite, model
// problems on small grids and in one dimension, non-symmetric ones of mixed dominance, and the
// textbook pairs perturbed.
LinearSystem generated(int kind, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> u(-1, 1);
    const int n = std::uniform_int_distribution<int>(2, 12)(random);
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    std::vector<double> b(n);
    for (double& value : b)
        value = u(random);
    switch (kind) {
    case 0:
        for (int i = 0; i < n; ++i) {
            double others = 0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    others += std::fabs(rows[i][j] = u(random));
            rows[i][i] = (u(random) > 0 ? 1 : -1) * others * (1.05 + std::fabs(u(random)));
        }
        break;
    case 1: {
        std::vector<double> factor(n * n);
        for (double& value : factor)
            value = u(random);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k)
                    rows[i][j] += factor[i * n + k] * factor[j * n + k];
                if (i == j)
                    rows[i][j] += 0.1 * n * std::fabs(u(random));
            }
        break;
    }
    case 2: {
        const int m = 2 + static_cast<int>(random() % 5);
        if (random() % 2 == 0)
            return modelProblem(m);
        const int size = 3 + static_cast<int>(random() % 20);
        rows.assign(size, std::vector<double>(size));
        for (int k = 0; k < size; ++k) {
            rows[k][k] = 2;
            if (k > 0)
                rows[k][k - 1] = -1;
            if (k < size - 1)
                rows[k][k + 1] = -1;
        }
        b.assign(size, 1);
        break;
    }
    case 3:
        for (int i = 0; i < n; ++i) {
            double others = 0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    others += std::fabs(rows[i][j] = u(random) > -0.4 ? u(random) : 0);
            rows[i][i] = others * (0.6 + 0.9 * std::fabs(u(random))) + 1e-3;
        }
        break;
    default: {
        const double pairs[2][3][3] = {{{1, 2, -2}, {1, 1, 1}, {2, 2, 1}},
                                       {{2, -1, 1}, {2, 2, 2}, {-1, -1, 2}}};
        const auto& pair = pairs[random() % 2];
        rows.assign(3, std::vector<double>(3));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rows[i][j] = pair[i][j] * (1 + 0.05 * u(random));
        b.resize(3);
    }
    }
    return systemOf(rows, b);
}

std::optional<int> sweepsOfRun(const LinearSystem& system, const Iteration& iteration,
                               double precision)
{
    constexpr int LIMIT = 100000;
    const SolveOutcome outcome = solve(system, iteration, StopRule{precision, LIMIT}, {});
    return !hasResult(outcome.reason, StopTest::CHANGE) ? std::nullopt
                                                        : std::optional(outcome.sweeps);
}

// A set of systems apart from those the forecast was tuned on (another seed).
TEST(Analysis, ForecastsAndTheRunsFactorHoldOnGeneratedSystems)
{
    std::mt19937_64 random(20261226);
    int converging = 0;
    int forecastInBand = 0;
    int runsWithAFactor = 0;
    int factorNearTheBest = 0;
    for (int c = 0; c < 150; ++c) {
        const LinearSystem system = generated(c % 5, random);
        const double precision = std::pow(10.0, -3 - static_cast<int>(random() % 8));
        const SystemAnalysis analysis = analyzeSystem(system, precision, 100000);
        for (const MethodAnalysis& method : analysis.methods) {
            const std::optional<int> sweeps = sweepsOfRun(system, method.iteration, precision);
            if (!sweeps) {
                if (method.radius && *method.radius >= 1) {
                    EXPECT_FALSE(method.converges());
                }
                continue;
            }
            ++converging;
            ASSERT_TRUE(method.converges())
                << "case " << c << ": a converging run called divergent";
            const long long miss = std::llabs(method.forecast->sweeps - *sweeps);
            forecastInBand += miss <= std::max(2.0, 0.1 * *sweeps);
        }
        const std::optional<BestOmega> chosen = omegaForRun(system, analysis.best, precision);
        if (!chosen)
            continue;
        std::optional<int> fewest;
        for (int step = 1; step < 200; ++step)
            if (const std::optional<int> sweeps =
                    sweepsOfRun(system, Iteration{Method::SOR, step * 0.01}, precision))
                fewest = fewest ? std::min(*fewest, *sweeps) : *sweeps;
        const std::optional<int> withChosen =
            sweepsOfRun(system, Iteration{Method::SOR, chosen->omega}, precision);
        const std::optional<int> gaussSeidel =
            sweepsOfRun(system, Iteration{Method::GAUSS_SEIDEL}, precision);
        if (!fewest)
            continue;
        ++runsWithAFactor;
        ASSERT_TRUE(withChosen) << "case " << c;
        factorNearTheBest += *withChosen <= 1.1 * *fewest;
        if (gaussSeidel) {
            EXPECT_LE(*withChosen, *gaussSeidel) << "case " << c;
        }
    }
    EXPECT_GE(forecastInBand, 0.9 * converging) << forecastInBand << " of " << converging;
    EXPECT_GE(factorNearTheBest, 0.95 * runsWithAFactor)
        << factorNearTheBest << " of " << runsWithAFactor;
    std::printf("forecasts in the band: %d of %d converging runs; the run's factor within 1.1 x "
                "the grid's best: %d of %d\n",
                forecastInBand, converging, factorNearTheBest, runsWithAFactor);
}

} // namespace

namespace {

// Past the 100 equations decomposed whole, a banded system that is not consistently ordered
// (nor quite dominant), on which Young's factor does no better than 1: over-relaxation at the
// best factor is then Gauss-Seidel's iteration, and gets its one radius and forecast, which the
// run bears out (Arnoldi's pairs and the whole decomposition had forecast it differently).
TEST(Analysis, AtAFactorOf1OverRelaxationIsGaussSeidel)
{
    const int n = 200;
    std::mt19937_64 random(1);
    ;
    ;
    ;
    ;
    ;
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        double others = 0;
        for (int j = std::max(0, i - 3); j < std::min(n, i + 4); ++j)
            if (j != i)
                others += std::fabs(rows[i][j] = u(random));
        rows[i][i] = 0.9 * others + 1e-3;
    }
    const LinearSystem system = systemOf(rows, std::vector<double>(n, 1));
    const SystemAnalysis analysis = analyzeSystem(system, 1e-10, 100);
    ASSERT_EQ(analysis.methods.size(), 3u);
    ASSERT_TRUE(analysis.best);
    ASSERT_EQ(analysis.best->omega, 1);
    const MethodAnalysis& gaussSeidel = analysis.methods[1];
    const MethodAnalysis& sor = analysis.methods[2];
    EXPECT_EQ(sor.iteration.method, Method::SOR);
    EXPECT_EQ(sor.radius, gaussSeidel.radius);
    ASSERT_TRUE(sor.forecast && gaussSeidel.forecast);
    EXPECT_EQ(sor.forecast->sweeps, gaussSeidel.forecast->sweeps);
    const std::optional<int> sweeps = sweepsOfRun(system, sor.iteration, 1e-10);
    ASSERT_TRUE(sweeps);
    EXPECT_LE(std::llabs(sor.forecast->sweeps - *sweeps), std::max(2.0, 0.1 * *sweeps));
}

} // namespace

namespace {

// Condition numbers in the 1-norm worked out by hand: diag(1, 1e-10) has 1e10; Hilbert's matrix
// of order 4 has 28375 (its inverse's entries are integers); a singular matrix, with or without
// a zero on the diagonal, has none that is finite.
TEST(Analysis, ConditionNumbersOfKnownMatrices)
{
    EXPECT_EQ(estimateCondition(systemOf({{1, 0}, {0, 1e-10}}, {1, 1})).value, 1e10);
    std::vector<std::vector<double>> hilbert(4, std::vector<double>(4));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            hilbert[i][j] = 1.0 / (i + j + 1);
    const ConditionEstimate estimate = estimateCondition(systemOf(hilbert, {1, 1, 1, 1}));
    EXPECT_TRUE(estimate.estimated);
    EXPECT_NEAR(estimate.value, 28375, 28375 * 1e-9);
    for (const auto& singular : {std::vector<std::vector<double>>{{1, 1}, {1, 1}},
                                 std::vector<std::vector<double>>{{1, 0}, {0, 0}}})
        EXPECT_EQ(estimateCondition(systemOf(singular, {1, 1})).value,
                  std::numeric_limits<double>::infinity());
}

} // namespace

namespace {

// Upwind convection-diffusion, tridiag(-1.95, 2, -0.05) of 400 equations: far from normal, its
// computed eigenvalues do not describe Jacobi's changes, which follow a transient of hundreds of
// sweeps. The changes swept with b = 0 make every forecast the run's (within the band), Jacobi's
// among them, which its eigenvalues alone put at 38.
TEST(Analysis, FarFromNormalForecastsAreTheChangesOwn)
{
    const int n = 400;
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        rows[i][i] = 2;
        if (i > 0)
            rows[i][i - 1] = -1.95;
        if (i + 1 < n)
            rows[i][i + 1] = -0.05;
    }
    const LinearSystem system = systemOf(rows, std::vector<double>(n, 1));
    const SystemAnalysis analysis = analyzeSystem(system, 1e-6, 100000);
    for (const MethodAnalysis& method : analysis.methods) {
        const std::optional<int> sweeps = sweepsOfRun(system, method.iteration, 1e-6);
        ASSERT_TRUE(sweeps);
        if (method.forecast) {
            EXPECT_LE(std::llabs(method.forecast->sweeps - *sweeps), std::max(2.0, 0.1 * *sweeps))
                << namesOf(method.iteration.method).option;
        }
    }
    ASSERT_FALSE(analysis.methods.empty());
    EXPECT_TRUE(analysis.methods[0].forecast); // Jacobi: 461 sweeps
}

} // namespace
