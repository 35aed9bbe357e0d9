// The sweeps on sparse rows against the plain loop over the stored entries, bit for bit on every
// input; and against the dense rows of the same matrix, whose bits they give wherever the
// iterates are finite but for the sign of a zero.
#include "methods/method_registry.h"
#include "operators/sparse_sweeps.h"
#include "operators/sweep_terms.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"

#include <algorithm>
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

// Every residual of y as the plain loop over the stored entries forms it, the diagonal's in its
// place, taken as the stopping test takes them: the largest magnitude, the squares' sum in row
// order, and whether every one is finite.
ResidualTally plainResiduals(const SparseMatrix& A, const Vector& b, const Vector& y,
                             bool& allFinite)
{
    ResidualTally plain;
    allFinite = true;
    for (int k = 0; k < A.n(); ++k) {
        double residual = b.data[k];
        std::size_t e = A.rowStart[k];
        for (; e < A.upperStart[k]; ++e)
            residual = residual - A.value[e] * y.data[A.column[e]];
        residual = residual - A.diagonal[k] * y.data[k];
        for (; e < A.rowStart[k + 1]; ++e)
            residual = residual - A.value[e] * y.data[A.column[e]];
        allFinite = allFinite && std::isfinite(residual);
        plain.largest = std::max(plain.largest, std::fabs(residual));
        plain.squares += residual * residual;
    }
    return plain;
}

double sweepAhead(const SparseMatrix& A, const Iteration& iteration, const Vector& b,
                  const Vector& prev, Vector& cur, ResidualTally* prevResiduals)
{
    const bool nanCoefficient = hasNanCoefficient(A);
    if (iteration.method == Method::JACOBI)
        return sweepJacobiSparse(A, nanCoefficient, b, prev, cur, prevResiduals);
    if (iteration.method == Method::GAUSS_SEIDEL)
        return sweepGaussSeidelSparse(A, nanCoefficient, b, prev, cur, prevResiduals);
    return sweepSorSparse(A, nanCoefficient, b, prev, cur, iteration.omega, prevResiduals);
}

// Sweeps that form the residuals of the iterate they start from: their iterates and changes are
// the plain sweeps' bits, and the figures asked for, wherever the tally calls the residuals
// finite, those of the plain loop; where one is not (a nan or an infinity in the iterate or a
// coefficient, an overflow), the tally says so, and the stopping test forms them the plain way.
// It may also say so where only the sum of the squares overflowed, never elsewhere.
std::string firstAheadDifference(const SparseMatrix& A, const Iteration& iteration, const Vector& b,
                                 const Vector& x, int sweeps, ResidualFigures figures)
{
    Vector prev = x;
    Vector ahead{std::vector<double>(x.data.size())};
    Vector plain = ahead;
    for (int s = 1; s <= sweeps; ++s) {
        ResidualTally formed{figures};
        const double change = sweepAhead(A, iteration, b, prev, ahead, &formed);
        const double plainChange = sparseSweep(A, iteration, b, prev, plain);
        for (int k = 0; k < x.n(); ++k)
            if (std::bit_cast<std::uint64_t>(ahead.data[k]) !=
                std::bit_cast<std::uint64_t>(plain.data[k]))
                return "sweep " + std::to_string(s) + " row " + std::to_string(k) + ": " +
                       bitsText(ahead.data[k]) + " against " + bitsText(plain.data[k]);
        if (std::bit_cast<std::uint64_t>(change) != std::bit_cast<std::uint64_t>(plainChange))
            return "sweep " + std::to_string(s) + ": the change " + bitsText(change);
        bool allFinite = false;
        const ResidualTally expected = plainResiduals(A, b, prev, allFinite);
        if (formed.finite() && !allFinite)
            return "sweep " + std::to_string(s) + ": called finite";
        if (!formed.finite() && allFinite && std::isfinite(expected.squares))
            return "sweep " + std::to_string(s) + ": not called finite";
        const bool largest = figures != ResidualFigures::SQUARES;
        const bool squares = figures != ResidualFigures::LARGEST;
        if (formed.finite() && ((largest && std::bit_cast<std::uint64_t>(formed.largest) !=
                                                std::bit_cast<std::uint64_t>(expected.largest)) ||
                                (squares && std::bit_cast<std::uint64_t>(formed.squares) !=
                                                std::bit_cast<std::uint64_t>(expected.squares))))
            return "sweep " + std::to_string(s) + ": " + bitsText(formed.largest) + " " +
                   bitsText(formed.squares) + " against " + bitsText(expected.largest) + " " +
                   bitsText(expected.squares);
        prev = ahead;
    }
    return "";
}

const Iteration FORMING_AHEAD[] = {
    {Method::JACOBI}, {Method::GAUSS_SEIDEL}, {Method::SOR, 1.3}, {Method::SOR, 1.0}};

class SparseResidualsAhead : public testing::TestWithParam<int> {};

// Special values among the coefficients, b and the guess (nans of both signs, infinities, -0,
// values whose products overflow); and finite systems whose residuals stay finite, with a
// negative zero in b, so that the figures are compared sweep after sweep.
TEST_P(SparseResidualsAhead, ThePlainLoopsResidualsWhereAllAreFinite)
{
    const int n = GetParam();
    std::mt19937_64 random(static_cast<unsigned>(11 * n));
    for (int trial = 0; trial < 8; ++trial) {
        const bool finite = trial % 2 == 0;
        LinearSystem system = systemOf(n, [&] {
            const double value = randomValue(random);
            return finite && !(std::fabs(value) < 1e3) ? -0.0 : value;
        });
        if (finite)
            for (int k = 0; k < n; ++k)
                system.A.data[k][k] = 30.0 * n;
        const SparseMatrix A = sparseOf(system.A, [](double a) { return a != 0; });
        for (const Iteration& iteration : FORMING_AHEAD)
            for (const ResidualFigures figures :
                 {ResidualFigures::LARGEST, ResidualFigures::SQUARES, ResidualFigures::BOTH})
                EXPECT_EQ(firstAheadDifference(A, iteration, system.b, system.x, 5, figures), "")
                    << namesOf(iteration.method).option << " n " << n << " trial " << trial
                    << " figures " << static_cast<int>(figures);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SparseResidualsAhead, testing::Values(1, 2, 3, 8, 9, 33, 100));

// Whole runs under each test of the residual: the sparse form forms the residuals ahead, the
// dense form of the same matrix (every entry stored, so the same operations) forms them the
// plain way; the sweeps, the reason, the norms and the result agree to the bit, where the test
// is met, where the sweeps run out and where the iterate overflows.
TEST(SparseResidualsAhead, WholeRunsEndAsThePlainResidualsSay)
{
    Iteration weighted{Method::WEIGHTED_JACOBI};
    weighted.weight = 0.8;
    const Iteration WHOLE_RUNS[] = {
        {Method::JACOBI}, weighted, {Method::GAUSS_SEIDEL}, {Method::SOR, 1.3}, {Method::SOR, 1.0}};
    const Matrix converging{{{4, -1, 0.5}, {-1, 4, -1}, {0.25, -1, 4}}};
    const Matrix overflowing{{{1, 1e200, 3}, {1e200, 1, 2}, {3, 2, 1}}};
    StopRule norm{1e-9, 40, StopTest::RESIDUAL_NORM};
    norm.tolerances = NormTolerances{1e-9, 0};
    StopRule diverging{1e-300, 40, StopTest::RESIDUAL};
    diverging.divergence = 1e5;
    StopRule normsToTheLimit{1e-300, 9, StopTest::CHANGE};
    normsToTheLimit.divergence = 1e300;
    const StopRule rules[] = {{1e-9, 40, StopTest::RESIDUAL},
                              {1e-300, 7, StopTest::RESIDUAL},
                              norm,
                              diverging,
                              normsToTheLimit};
    for (const Matrix& matrix : {converging, overflowing})
        for (const StopRule& rule : rules)
            for (const Iteration& iteration : WHOLE_RUNS) {
                const LinearSystem dense{matrix, Vector{{1, -0.0, 3}}, Vector{{0, 0, 0}}};
                const LinearSystem sparse{Matrix{}, dense.b, dense.x,
                                          sparseOf(dense.A, [](double) { return true; })};
                const SolveOutcome plain = solve(dense, iteration, rule, {});
                const SolveOutcome ahead = solve(sparse, iteration, rule, {});
                const auto bits = [](std::optional<double> value) {
                    return value ? bitsText(*value) : "none";
                };
                EXPECT_EQ(ahead.sweeps, plain.sweeps);
                EXPECT_EQ(ahead.reason, plain.reason);
                EXPECT_EQ(bits(ahead.residualNorm), bits(plain.residualNorm));
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(bitsText(ahead.last.data[k]), bitsText(plain.last.data[k]));
            }
}

} // namespace
