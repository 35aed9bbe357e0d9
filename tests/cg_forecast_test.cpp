// Conjugate gradients' forecasts: the bound's steps against its closed form, and the condition
// numbers against matrices whose eigenvalues are known, plain and under Jacobi's preconditioner.
#include "analysis/cg_forecast.h"
#include "analysis/jacobi_cg_forecast.h"
#include "records/sparse_matrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <vector>

using namespace itersolve;

namespace {

TEST(CgForecast, StepsOfTheBound)
{
    const struct {
        double condition;
        double precision;
        int equations;
        std::optional<long long> steps;
    } cases[] = {
        // ln(2/ε) / ln((√κ + 1)/(√κ − 1)): κ = 4, ε = 1e-6 gives ln(2e6) / ln 3 = 13.2.
        {4, 1e-6, 1000, 14},
        // κ = 10^4: 14.51 / ln(101/99) = 725.4; ln(2/ε) √κ / 2 would say 725.4 too.
        {1e4, 1e-6, 100000, 726},
        {1, 1e-6, 10, 1},         // every eigenvalue one: the first step ends it
        {1e4, 1e-6, 500, 500},    // never more than n, where exact arithmetic ends
        {4, 3, 10, 1},            // a precision the first step meets
        {4, 0, 10, std::nullopt}, // only the exact solution meets it
    };
    for (const auto& c : cases)
        EXPECT_EQ(conjugateGradientSteps(c.condition, c.precision, c.equations), c.steps)
            << c.condition << " " << c.precision;
}

// The 1-D Poisson matrix tridiag(-1, 2, -1) of n equations has the eigenvalues
// 2 - 2 cos(kπ/(n + 1)); with D = 2 I, D^-1 A has the same condition number.
TEST(CgForecast, ConditionOfThePoissonMatrixPlainAndByJacobi)
{
    for (const int n : {3, 10, 150, 700}) {
        Matrix A;
        createMatrixRows(A, n);
        for (int k = 0; k < n; ++k) {
            A.data[k][k] = 2;
            if (k > 0)
                A.data[k][k - 1] = A.data[k - 1][k] = -1;
        }
        LinearSystem system;
        system.sparse = sparseRows(A);
        system.b.data.assign(static_cast<std::size_t>(n), 1.0);
        system.x.data.assign(static_cast<std::size_t>(n), 0.0);
        const double angle = std::numbers::pi / (n + 1);
        const double exact = (1 + std::cos(angle)) / (1 - std::cos(angle));
        const std::optional<KrylovForecast> plain =
            forecastConjugateGradients(system, std::nullopt, 1e-6);
        const std::optional<KrylovForecast> jacobi = forecastJacobiConjugateGradients(system, 1e-6);
        ASSERT_TRUE(plain && jacobi) << n;
        EXPECT_NEAR(plain->condition, exact, 1e-9 * exact) << n;
        EXPECT_NEAR(jacobi->condition, exact, 1e-9 * exact) << n;
        EXPECT_EQ(plain->steps, conjugateGradientSteps(exact, 1e-6, n)) << n;
        // The diagonal is constant: the forecast under Jacobi's splitting is A's too.
        const KrylovForecast given{exact, 7};
        EXPECT_EQ(forecastConjugateGradients(system, given, 1e-6)->steps, 7) << n;
    }
}

// A = J + I (J all ones) has the eigenvalues n + 1 and 1 (n - 1 times); Jacobi's matrix
// B = I - A/2 has -(n - 1)/2 and 1/2, a spectrum not symmetric about 0: its radius alone would
// say κ = (1 + ρ)/(1 - ρ) < 0, its two ends give (1 + (n - 1)/2) / (1 - 1/2) = n + 1.
TEST(CgForecast, JacobisConditionTakesBothEndsOfItsSpectrum)
{
    const int n = 5;
    LinearSystem system;
    createMatrixRows(system.A, n);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            system.A.data[k][j] = j == k ? 2 : 1;
    system.b.data.assign(n, 1.0);
    system.x.data.assign(n, 0.0);
    const std::optional<KrylovForecast> jacobi = forecastJacobiConjugateGradients(system, 1e-6);
    ASSERT_TRUE(jacobi);
    EXPECT_NEAR(jacobi->condition, n + 1, 1e-12);
    const std::optional<KrylovForecast> plain =
        forecastConjugateGradients(system, std::nullopt, 1e-6);
    ASSERT_TRUE(plain);
    EXPECT_NEAR(plain->condition, n + 1, 1e-12);
}

// diag(1, ..., 9): κ(A) = 9, and D^-1 A = I. The forecast under Jacobi's splitting is not A's,
// whose diagonal is not constant: A's comes from its own ends.
TEST(CgForecast, AScaledDiagonalIsAsWellConditionedAsItsScaling)
{
    const int n = 9;
    LinearSystem system;
    createMatrixRows(system.A, n);
    for (int k = 0; k < n; ++k)
        system.A.data[k][k] = k + 1;
    system.b.data.assign(n, 1.0);
    system.x.data.assign(n, 0.0);
    const std::optional<KrylovForecast> jacobi = forecastJacobiConjugateGradients(system, 1e-6);
    const std::optional<KrylovForecast> plain = forecastConjugateGradients(system, jacobi, 1e-6);
    ASSERT_TRUE(plain && jacobi);
    EXPECT_NEAR(plain->condition, 9, 1e-12);
    EXPECT_EQ(jacobi->condition, 1);
    EXPECT_EQ(jacobi->steps, 1);
    EXPECT_TRUE(plainConditionWithinReach(system));
}

// Past LARGEST_PLAIN_LANCZOS equations A's own ends are sought only where Jacobi's give them.
TEST(CgForecast, PastItsReachOnlyAConstantDiagonal)
{
    LinearSystem system;
    system.sparse.diagonal.assign(LARGEST_PLAIN_LANCZOS + 1, 4.0);
    system.sparse.rowStart.assign(LARGEST_PLAIN_LANCZOS + 2, 0);
    system.sparse.upperStart.assign(LARGEST_PLAIN_LANCZOS + 1, 0);
    system.x.data.assign(LARGEST_PLAIN_LANCZOS + 1, 0.0);
    EXPECT_TRUE(plainConditionWithinReach(system));
    system.sparse.diagonal.back() = 5;
    EXPECT_FALSE(plainConditionWithinReach(system));
}

} // namespace
