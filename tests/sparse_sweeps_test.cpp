// The sweeps on sparse rows against the plain loop over the stored entries, bit for bit on every
// input; and against the dense rows of the same matrix, whose bits they give wherever the
// iterates are finite but for the sign of a zero.
#include "methods/method_registry.h"
#include "operators/sparse_sweeps.h"
#include "operators/sweep_terms.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const double NEGATIVE_PAYLOAD_NAN = std::bit_cast<double>(std::uint64_t{0xfff8000000000123});

// One sweep as the plain loop over the stored entries: the product rule for every product.
void plainSparseSweep(const SparseMatrix& A, const Iteration& iteration, const Vector& b,
                      const Vector& prev, Vector& cur)
{
    const bool inOrder = iteration.method != Method::JACOBI;
    for (int k = 0; k < A.n(); ++k) {
        double value = b.data[k];
        for (std::size_t e = A.rowStart[k]; e < A.rowStart[k + 1]; ++e) {
            const bool left = e < A.upperStart[k];
            const double y = left && inOrder ? cur.data[A.column[e]] : prev.data[A.column[e]];
            value = value - product(A.value[e], y);
        }
        value = value / A.diagonal[k];
        if (iteration.method == Method::SOR)
            value =
                sum(apart((1 - iteration.omega) * prev.data[k]), apart(iteration.omega * value));
        cur.data[k] = value;
    }
}

std::string bitsText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a (%016llx)", value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

double sparseSweep(const SparseMatrix& A, const Iteration& iteration, const Vector& b,
                   const Vector& prev, Vector& cur)
{
    const bool nanCoefficient = hasNanCoefficient(A);
    switch (iteration.method) {
    case Method::JACOBI:
        return sweepJacobiSparse(A, nanCoefficient, b, prev, cur);
    case Method::GAUSS_SEIDEL:
        return sweepGaussSeidelSparse(A, nanCoefficient, b, prev, cur);
    case Method::SOR:
        return sweepSorSparse(A, nanCoefficient, b, prev, cur, iteration.omega);
    default: // the other methods are made of these sweeps, or of none
        return 0;
    }
}

const Iteration ITERATIONS[] = {{Method::JACOBI}, {Method::GAUSS_SEIDEL}, {Method::SOR, 1.3}};

// `sweeps` sweeps of the sweep and of the plain loop; the first value whose bits differ, or "".
std::string firstDifference(const SparseMatrix& A, const Iteration& iteration, const Vector& b,
                            const Vector& x, int sweeps)
{
    Vector prev = x;
    Vector fast{std::vector<double>(x.data.size())};
    Vector plain = fast;
    for (int s = 1; s <= sweeps; ++s) {
        const double change = sparseSweep(A, iteration, b, prev, fast);
        plainSparseSweep(A, iteration, b, prev, plain);
        for (int k = 0; k < x.n(); ++k)
            if (std::bit_cast<std::uint64_t>(fast.data[k]) !=
                std::bit_cast<std::uint64_t>(plain.data[k]))
                return "sweep " + std::to_string(s) + " row " + std::to_string(k) + ": " +
                       bitsText(fast.data[k]) + " against " + bitsText(plain.data[k]);
        if (std::bit_cast<std::uint64_t>(change) !=
            std::bit_cast<std::uint64_t>(largestChange(prev, fast)))
            return "sweep " + std::to_string(s) + ": the change " + bitsText(change);
        prev = fast;
    }
    return "";
}

double randomValue(std::mt19937_64& random)
{
    static const double specials[] = {0.0,   -0.0,   inf,   -inf, nan, -nan, NEGATIVE_PAYLOAD_NAN,
                                      1e300, -1e300, 5e-324};
    if (random() % 30 == 0)
        return specials[random() % std::size(specials)];
    if (random() % 3 == 0)
        return 0.0; // an entry left out
    return std::uniform_real_distribution<double>(-10.0, 10.0)(random);
}

class SparseSweepIdentity : public testing::TestWithParam<int> {};

// Special values among the coefficients and the guess, so that nans meet nans in products of
// both orders, and the cheaper product is taken only where it gives the same bits.
TEST_P(SparseSweepIdentity, SameBitsAsThePlainLoopOverTheStoredEntries)
{
    const int n = GetParam();
    std::mt19937_64 random(static_cast<unsigned>(n));
    for (int trial = 0; trial < 6; ++trial) {
        LinearSystem system = systemOf(n, [&] { return randomValue(random); });
        const bool finiteCoefficients = trial % 2 == 0;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                if (finiteCoefficients && !std::isfinite(system.A.data[k][j]))
                    system.A.data[k][j] = 1.5;
        const SparseMatrix A = sparseOf(system.A, [](double a) { return a != 0; });
        for (const Iteration& iteration : ITERATIONS)
            EXPECT_EQ(firstDifference(A, iteration, system.b, system.x, 4), "")
                << namesOf(iteration.method).option << " n " << n << " trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SparseSweepIdentity, testing::Values(1, 2, 3, 8, 9, 33, 100));

// A nan coefficient meets a nan of the guess only in the second half of the sweep: the cheaper
// product must have stopped at the first nan of the sweep's own values.
TEST(SparseSweepIdentity, ANanMadeInTheSweepMeetsANanCoefficient)
{
    LinearSystem system = systemOf(3, [] { return 0.0; });
    system.A.data[0][0] = 0; // 0/0: this sweep's value of row 0 is the processor's nan
    system.A.data[1][1] = 1;
    system.A.data[2][2] = 1;
    system.A.data[2][0] = NEGATIVE_PAYLOAD_NAN;
    const SparseMatrix A = sparseOf(system.A, [](double a) { return a != 0; });
    for (const Iteration& iteration : ITERATIONS)
        EXPECT_EQ(firstDifference(A, iteration, system.b, system.x, 2), "")
            << namesOf(iteration.method).option;
}

// The same bits, or both zeros: for the dense row, every entry left out subtracts 0 × y.
bool sameButForTheSignOfAZero(double sparse, double dense)
{
    return std::bit_cast<std::uint64_t>(sparse) == std::bit_cast<std::uint64_t>(dense) ||
           (sparse == 0 && dense == 0);
}

class SparseAgainstDense : public testing::TestWithParam<int> {};

// Finite systems that converge, many entries left out (and some stored zeros, -0 among them):
// whole runs on both forms of the matrix.
TEST_P(SparseAgainstDense, SameIteratesWhereFinite)
{
    const int n = GetParam();
    std::mt19937_64 random(static_cast<unsigned>(7 * n));
    for (int trial = 0; trial < 4; ++trial) {
        LinearSystem dense = systemOf(n, [&] {
            const auto kind = random() % 8;
            return kind < 4    ? 0.0
                   : kind == 4 ? -0.0
                               : std::uniform_real_distribution(-1.0, 1.0)(random);
        });
        for (int k = 0; k < n; ++k)
            dense.A.data[k][k] = 2.0 * n;
        LinearSystem sparse{Matrix{}, dense.b, dense.x,
                            sparseOf(dense.A, [&](double a) { return a != 0 || random() % 2; })};
        for (const Iteration& iteration : ITERATIONS) {
            const StopRule stop{1e-14, 60, StopTest::CHANGE};
            const SolveOutcome a = solve(dense, iteration, stop, {});
            const SolveOutcome b = solve(sparse, iteration, stop, {});
            ASSERT_EQ(a.sweeps, b.sweeps);
            for (int k = 0; k < n; ++k)
                EXPECT_TRUE(sameButForTheSignOfAZero(b.last.data[k], a.last.data[k]))
                    << namesOf(iteration.method).option << " n " << n << " row " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SparseAgainstDense, testing::Values(1, 2, 9, 40, 130));

// Where the signs part: b(0) = -0 less 0 × y(1) is -0 - (-0) = +0 on the dense row once y(1) is
// negative; the sparse row leaves the entry out and keeps -0. Everywhere else the bits agree.
TEST(SparseAgainstDense, ANegativeZeroMeetsAnEntryLeftOut)
{
    LinearSystem dense = systemOf(2, [] { return 0.0; });
    dense.A.data[0][0] = 1;
    dense.A.data[1][1] = 1;
    dense.b.data = {-0.0, -1};
    const LinearSystem sparse{Matrix{}, dense.b, dense.x,
                              sparseOf(dense.A, [](double a) { return a != 0; })};
    const StopRule stop{0, 2, StopTest::CHANGE};
    const SolveOutcome a = solve(dense, Iteration{Method::JACOBI}, stop, {});
    const SolveOutcome b = solve(sparse, Iteration{Method::JACOBI}, stop, {});
    EXPECT_FALSE(std::signbit(a.last.data[0]));
    EXPECT_TRUE(std::signbit(b.last.data[0]));
    EXPECT_EQ(a.last.data[1], b.last.data[1]);
    // Stored, the zero is subtracted as the dense row subtracts it.
    const LinearSystem stored{Matrix{}, dense.b, dense.x,
                              sparseOf(dense.A, [](double) { return true; })};
    EXPECT_FALSE(std::signbit(solve(stored, Iteration{Method::JACOBI}, stop, {}).last.data[0]));
}

} // namespace
