// Successive over-relaxation against what it is worked out to be: Gauss-Seidel's iterates at
// omega = 1 (and the two places where they part), the textbook formula on a small system, and
// the rate the theory gives on the model problem at the best factor.
#include "operators/sor_sweep.h"
#include "operators/sweep_terms.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"

#include "support/kept_run.h"
#include "support/streams.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using namespace itersolve;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Diagonally dominant or not, of every size around a block of rows: all values finite.
LinearSystem finiteSystem(int n, bool dominant, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    LinearSystem system = systemOf(n, [&] { return value(random); });
    if (dominant)
        for (int k = 0; k < n; ++k)
            system.A.data[k][k] = 20.0 * n;
    return system;
}

// At omega = 1, (1 - 1) prev(k) + 1 value is the value itself wherever prev(k) is finite and the
// value is not -0: the iterates are Gauss-Seidel's, bit for bit.
TEST(Sor, AtOmegaOneTheIteratesAreGaussSeidels)
{
    std::mt19937_64 random(5);
    for (const int n : {1, 2, 3, 7, 8, 9, 16, 17, 33, 64})
        for (const bool dominant : {true, false}) {
            const LinearSystem system = finiteSystem(n, dominant, random);
            const SolvedRun sor =
                solveKept(Iteration{Method::SOR, 1.0}, system.A, system.b, system.x, 0, nowhere());
            const SolvedRun gaussSeidel = solveKept(Iteration{Method::GAUSS_SEIDEL}, system.A,
                                                    system.b, system.x, 0, nowhere());
            ASSERT_EQ(sor.history.size(), gaussSeidel.history.size()) << n;
            for (std::size_t s = 0; s < sor.history.size(); ++s)
                for (int k = 0; k < n; ++k) {
                    const double a = sor.history[s].data[k];
                    const double b = gaussSeidel.history[s].data[k];
                    if (!std::isfinite(sor.history[s > 0 ? s - 1 : 0].data[k]))
                        break; // the next case
                    EXPECT_TRUE(sameBits(a, b) || (a == 0 && b == 0))
                        << "n " << n << " sweep " << s << " row " << k << ": " << a << " " << b;
                }
        }
}

// Where they part at omega = 1: 0 × inf is nan where Gauss-Seidel takes the value alone, and
// 0 × prev + -0 is +0 where Gauss-Seidel keeps -0.
TEST(Sor, AtOmegaOneANonFinitePreviousValueAndANegativeZeroPart)
{
    const LinearSystem system = systemOf(1, [] { return 1.0; }); // 1 x = 1
    Vector cur{{0.0}};
    sweepSor(system.A, system.b, Vector{{inf}}, cur, 1.0);
    EXPECT_TRUE(std::isnan(cur.data[0]));
    referenceSweepGaussSeidel(system.A, system.b, Vector{{inf}}, cur);
    EXPECT_EQ(cur.data[0], 1.0);

    LinearSystem negativeZero = systemOf(1, [] { return 1.0; });
    negativeZero.b.data[0] = -0.0; // 1 x = -0
    sweepSor(negativeZero.A, negativeZero.b, Vector{{0.0}}, cur, 1.0);
    EXPECT_TRUE(sameBits(cur.data[0], 0.0));
    referenceSweepGaussSeidel(negativeZero.A, negativeZero.b, Vector{{0.0}}, cur);
    EXPECT_TRUE(sameBits(cur.data[0], -0.0));
}

// The formula written out for two equations: each row's Gauss-Seidel value from this sweep's
// values before it, then (1 - omega) prev + omega value, each product on its own.
TEST(Sor, FollowsTheFormulaRowByRow)
{
    Matrix A;
    A.data = {{4, 1, 1}, {1, 3, 2}};
    const Vector b{{1, 2}};
    const Vector x{{0, 0}};
    const double omega = 1.25;
    Vector expected = x;
    const SolvedRun run = solveKept(Iteration{Method::SOR, omega}, A, b, x, 1e-3, nowhere());
    for (std::size_t s = 1; s < run.history.size(); ++s) {
        const double value0 = (b.data[0] - A.data[0][1] * expected.data[1]) / A.data[0][0];
        const double x0 = (1 - omega) * expected.data[0] + omega * value0;
        const double value1 = (b.data[1] - A.data[1][0] * x0) / A.data[1][1];
        const double x1 = (1 - omega) * expected.data[1] + omega * value1;
        expected = Vector{{x0, x1}};
        EXPECT_TRUE(sameBits(run.history[s].data[0], x0)) << s;
        EXPECT_TRUE(sameBits(run.history[s].data[1], x1)) << s;
    }
    EXPECT_FALSE(failureOf(run.reason));
}

// The 5-point Laplacian on an m × m grid: 4 on the diagonal, -1 for each neighbour.
LinearSystem poisson(int m)
{
    const int n = m * m;
    LinearSystem system = systemOf(n, [] { return 0.0; });
    for (int k = 0; k < n; ++k) {
        const int row = k / m;
        const int column = k % m;
        system.A.data[k][k] = 4;
        if (column > 0)
            system.A.data[k][k - 1] = -1;
        if (column + 1 < m)
            system.A.data[k][k + 1] = -1;
        if (row > 0)
            system.A.data[k][k - m] = -1;
        if (row + 1 < m)
            system.A.data[k][k + m] = -1;
        system.b.data[k] = 1;
    }
    return system;
}

// Young's theory: at the best factor 2 / (1 + sin(pi / (m + 1))) the change shrinks by omega - 1
// a sweep, 0.614 for m = 12; the iteration matrix is not diagonalisable there, so the ratio
// approaches it from above. Measured where the change lies between 1e-3 and 1e-12.
TEST(Sor, ModelProblemShrinksAtTheTheorysRate)
{
    const int m = 12;
    const double omega = 2 / (1 + std::sin(std::numbers::pi / (m + 1)));
    ASSERT_NEAR(omega - 1, 0.614, 0.001);
    const LinearSystem system = poisson(m);
    const SolvedRun run =
        solveKept(Iteration{Method::SOR, omega}, system.A, system.b, system.x, 1e-13, nowhere());
    ASSERT_FALSE(failureOf(run.reason));
    std::vector<double> changes;
    for (std::size_t s = 1; s < run.history.size(); ++s)
        changes.push_back(largestChange(run.history[s - 1], run.history[s]));
    std::size_t first = 0;
    while (changes[first] > 1e-3)
        ++first;
    std::size_t last = first;
    while (last + 1 < changes.size() && changes[last + 1] >= 1e-12)
        ++last;
    ASSERT_GT(last, first + 10);
    const double rate =
        std::pow(changes[last] / changes[first], 1.0 / static_cast<double>(last - first));
    EXPECT_NEAR(rate, 0.614, 0.614 * 0.05) << "sweeps " << first + 1 << " to " << last + 1;
    // Gauss-Seidel's own rate is cos^2(pi / 13) = 0.943: far more sweeps for the same precision.
    const SolvedRun gaussSeidel =
        solveKept(Iteration{Method::GAUSS_SEIDEL}, system.A, system.b, system.x, 1e-13, nowhere());
    EXPECT_EQ(failureOf(gaussSeidel.reason), StopReason::SWEEP_LIMIT);
}

} // namespace
