// A sparse system's work on a team of threads against the same work on this thread alone: the
// sweeps of Jacobi and weighted Jacobi, their changes and the residuals' figures they form, A x,
// the residuals and every iterate's largest residual, to the bit, whatever the number of
// threads, on sizes about the blocks' boundaries and with nans of both signs, infinities and -0.
#include "operators/operator_of.h"
#include "operators/sparse_blocks.h"
#include "operators/sparse_operator.h"
#include "operators/sweep_terms.h"
#include "platform/engine.h"
#include "solver/iterative_solver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const double NEGATIVE_PAYLOAD_NAN = std::bit_cast<double>(std::uint64_t{0xfff8000000000123});

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The first row whose bits differ, or none.
std::optional<int> firstDifference(const Vector& a, const Vector& b)
{
    for (int k = 0; k < a.n(); ++k)
        if (!sameBits(a.data[k], b.data[k]))
            return k;
    return std::nullopt;
}

// `special` now and then (1 in `rarity`), otherwise a number between -10 and 10.
double valueOf(std::mt19937_64& random, int rarity)
{
    static const double specials[] = {0.0,   -0.0,   inf,   -inf, nan, -nan, NEGATIVE_PAYLOAD_NAN,
                                      1e300, -1e300, 5e-324};
    if (rarity > 0 && random() % static_cast<unsigned>(rarity) == 0)
        return specials[random() % std::size(specials)];
    return std::uniform_real_distribution<double>(-10.0, 10.0)(random);
}

// Rows of four entries off the diagonal at random columns and a dominant diagonal: a special
// value in one of `rarity` coefficients (none for 0).
SparseMatrix randomSparse(int n, std::mt19937_64& random, int rarity)
{
    SparseMatrix A;
    A.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        std::vector<std::uint32_t> columns;
        for (int e = 0; e < 4 && n > 1; ++e) {
            const auto j = static_cast<std::uint32_t>(random() % static_cast<unsigned>(n));
            if (j != static_cast<std::uint32_t>(k))
                columns.push_back(j);
        }
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        for (const std::uint32_t j : columns) {
            if (j > static_cast<std::uint32_t>(k) &&
                A.upperStart.size() == static_cast<std::size_t>(k))
                A.upperStart.push_back(A.value.size());
            A.column.push_back(j);
            A.value.push_back(valueOf(random, rarity));
        }
        if (A.upperStart.size() == static_cast<std::size_t>(k))
            A.upperStart.push_back(A.value.size());
        A.rowStart.push_back(A.value.size());
        A.diagonal.push_back(rarity > 0 && random() % 50 == 0 ? valueOf(random, 1) : 50.0);
    }
    A.storedDiagonals = static_cast<std::size_t>(n);
    return A;
}

Vector randomVector(int n, std::mt19937_64& random, int rarity)
{
    Vector v{std::vector<double>(static_cast<std::size_t>(n))};
    for (double& value : v.data)
        value = valueOf(random, rarity);
    return v;
}

// What a sweep hands back: the iterate, its change as the method takes it, and prev's figures.
struct SweepResult {
    Vector cur;
    double change = 0;
    ResidualTally tally;
};

SweepResult sweepOn(const SystemOperator& op, const Vector& b, const Vector& prev,
                    std::optional<double> weight, ResidualFigures figures)
{
    SweepResult result{Vector{std::vector<double>(prev.data.size())}, 0, {figures}};
    std::optional<double> change;
    const SweepOutputs outputs{nullptr, &change,
                               figures != ResidualFigures::NONE ? &result.tally : nullptr};
    op.run(weight ? op.weightedJacobiSweep(b, prev, result.cur, *weight, outputs)
                  : op.jacobiSweep(b, prev, result.cur, outputs));
    result.change = change ? *change : largestChange(prev, result.cur);
    return result;
}

bool residualsAllFinite(const SparseOperator& op, const Vector& b, const Vector& y)
{
    Vector r;
    op.residual(b, y, r);
    return allFinite(r);
}

// The team's sweep against the sweep alone; "" where they agree. The tallies agree to the bit
// where both call the residuals finite; where only one does, every residual is finite and only
// the sum that looks for a nan overflowed, so that the plain passes give the same figures.
std::string sharedDifference(const SparseMatrix& A, const Vector& b, const Vector& prev,
                             std::optional<double> weight, ResidualFigures figures,
                             WorkerTeam* team)
{
    const SparseOperator alone(A);
    const SparseOperator shared(A, team);
    const SweepResult one = sweepOn(alone, b, prev, weight, figures);
    const SweepResult many = sweepOn(shared, b, prev, weight, figures);
    if (const std::optional<int> row = firstDifference(many.cur, one.cur))
        return "row " + std::to_string(*row);
    if (!sameBits(many.change, one.change))
        return "the change";
    if (figures == ResidualFigures::NONE)
        return "";
    if (many.tally.finite() && one.tally.finite()) {
        if (!sameBits(many.tally.largest, one.tally.largest))
            return "the largest residual";
        if (!sameBits(many.tally.squares, one.tally.squares))
            return "the squares";
    } else if (many.tally.finite() != one.tally.finite() && !residualsAllFinite(alone, b, prev)) {
        return "called finite by one";
    }
    return "";
}

const ResidualFigures EVERY_FIGURE[] = {ResidualFigures::NONE, ResidualFigures::LARGEST,
                                        ResidualFigures::SQUARES, ResidualFigures::BOTH};
const std::optional<double> WEIGHTS[] = {std::nullopt, 0.8};

struct SharedCase {
    int n;
    int rarity; // a special value in one of `rarity` values; 0: none
};

void PrintTo(const SharedCase& c, std::ostream* os)
{
    *os << "n " << c.n << (c.rarity > 0 ? " with special values" : "");
}

class SharedSparseSweeps : public testing::TestWithParam<SharedCase> {};

// Sweep after sweep from a guess with special values, on teams of 1, 3 and 7 helpers.
TEST_P(SharedSparseSweeps, TheBitsOfTheSweepAlone)
{
    const SharedCase c = GetParam();
    std::mt19937_64 random(static_cast<unsigned>(c.n * 7 + c.rarity));
    const SparseMatrix A = randomSparse(c.n, random, c.rarity);
    const Vector b = randomVector(c.n, random, c.rarity);
    for (const int helpers : {1, 3, 7}) {
        WorkerTeam team(helpers);
        for (const std::optional<double> weight : WEIGHTS)
            for (const ResidualFigures figures : EVERY_FIGURE) {
                Vector prev = randomVector(c.n, random, c.rarity);
                for (int sweep = 1; sweep <= 3; ++sweep) {
                    EXPECT_EQ(sharedDifference(A, b, prev, weight, figures, &team), "")
                        << helpers << " helpers, weight " << weight.value_or(1) << ", figures "
                        << static_cast<int>(figures) << ", sweep " << sweep;
                    prev = sweepOn(SparseOperator(A), b, prev, weight, figures).cur;
                }
            }
    }
}

// About the blocks' boundaries: one row, a block less one row, a block, a block and one row,
// and blocks enough for every helper.
INSTANTIATE_TEST_SUITE_P(Sizes, SharedSparseSweeps,
                         testing::Values(SharedCase{1, 0}, SharedCase{SPARSE_BLOCK_ROWS - 1, 20},
                                         SharedCase{SPARSE_BLOCK_ROWS, 0},
                                         SharedCase{SPARSE_BLOCK_ROWS + 1, 20},
                                         SharedCase{3 * SPARSE_BLOCK_ROWS + 5, 0},
                                         SharedCase{3 * SPARSE_BLOCK_ROWS + 5, 200}));

// The diagonal of 4s with b of 1 from a zero guess: every row's change and residual the same
// (ties in every block), then the same with -0 for the guess, whose change is +0 in every row.
TEST(SharedSparseSweeps, TiesInEveryBlockAndNegativeZeros)
{
    const int n = 2 * SPARSE_BLOCK_ROWS + 3;
    SparseMatrix A;
    A.diagonal.assign(static_cast<std::size_t>(n), 4.0);
    A.rowStart.assign(static_cast<std::size_t>(n) + 1, 0);
    A.upperStart.assign(static_cast<std::size_t>(n), 0);
    A.storedDiagonals = static_cast<std::size_t>(n);
    WorkerTeam team(3);
    for (const double guess : {0.0, -0.0}) {
        const Vector prev{std::vector<double>(static_cast<std::size_t>(n), guess)};
        const Vector b{std::vector<double>(static_cast<std::size_t>(n), guess == 0 ? 1.0 : -0.0)};
        for (const ResidualFigures figures : EVERY_FIGURE)
            EXPECT_EQ(sharedDifference(A, b, prev, std::nullopt, figures, &team), "")
                << "guess " << guess << " figures " << static_cast<int>(figures);
    }
}

// A x and b - A y row by row, and the largest residual of iterates whose nans, of either sign
// and payload, stand in several blocks: the first in row order is the one taken.
TEST(SharedSparseProducts, TheBitsOfTheRowsAlone)
{
    const int n = 3 * SPARSE_BLOCK_ROWS + 7;
    std::mt19937_64 random(5);
    const SparseMatrix A = randomSparse(n, random, 100);
    const Vector b = randomVector(n, random, 100);
    std::vector<Vector> iterates;
    for (int i = 0; i < 4; ++i)
        iterates.push_back(randomVector(n, random, i == 0 ? 0 : 500));
    iterates[2].data[static_cast<std::size_t>(2 * SPARSE_BLOCK_ROWS + 1)] = -nan;
    iterates[2].data[static_cast<std::size_t>(SPARSE_BLOCK_ROWS)] = NEGATIVE_PAYLOAD_NAN;
    WorkerTeam team(3);
    const SparseOperator alone(A);
    const SparseOperator shared(A, &team);
    for (const Vector& x : iterates) {
        Vector one;
        Vector many;
        alone.multiply(x, one);
        shared.multiply(x, many);
        EXPECT_EQ(firstDifference(many, one), std::nullopt) << "A x";
        alone.residual(b, x, one);
        shared.residual(b, x, many);
        EXPECT_EQ(firstDifference(many, one), std::nullopt) << "b - A x";
    }
    const std::vector<double> one = alone.largestResiduals(b, iterates);
    const std::vector<double> many = shared.largestResiduals(b, iterates);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        Vector rows;
        alone.residual(b, iterates[i], rows);
        EXPECT_TRUE(sameBits(many[i], one[i])) << "iterate " << i;
        EXPECT_TRUE(sameBits(one[i], largestResidual(rows.data.data(), rows.n())))
            << "iterate " << i;
    }
}

// The 2-D model problem on an m x m grid (4 on the diagonal, -1 for each neighbour), b random:
// at m = 110, 60,060 stored entries, past the size from which the team takes a sparse system.
LinearSystem modelProblem(int m, std::mt19937_64& random)
{
    const int n = m * m;
    LinearSystem system;
    SparseMatrix& A = system.sparse;
    A.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        const auto entry = [&](int j) {
            A.column.push_back(static_cast<std::uint32_t>(j));
            A.value.push_back(-1.0);
        };
        if (k >= m)
            entry(k - m);
        if (k % m > 0)
            entry(k - 1);
        A.upperStart.push_back(A.value.size());
        if (k % m < m - 1)
            entry(k + 1);
        if (k + m < n)
            entry(k + m);
        A.rowStart.push_back(A.value.size());
        A.diagonal.push_back(4.0);
    }
    A.storedDiagonals = static_cast<std::size_t>(n);
    system.b = randomVector(n, random, 0);
    system.x = Vector{std::vector<double>(static_cast<std::size_t>(n))};
    return system;
}

struct WholeRun {
    const char* name;
    Iteration iteration;
    StopRule stop;
};

void PrintTo(const WholeRun& run, std::ostream* os) { *os << run.name; }

class SharedSparseRuns : public testing::TestWithParam<WholeRun> {};

// An observer that forms every iterate's largest residual and A x as it comes, as a picture's
// keeper does, while the next sweep may be under way on the team.
class ResidualReader final : public SweepObserver {
  public:
    ResidualReader(const SystemOperator& op, const Vector& b) : op_(op), b_(b) {}
    void iterateDone(int, const Vector& iterate, double) override
    {
        read.push_back(op_.largestResidual(b_, iterate));
        Vector product;
        op_.multiply(iterate, product);
        read.push_back(product.data.back());
    }
    std::vector<double> read;

  private:
    const SystemOperator& op_;
    const Vector& b_;
};

// Whole runs on operatorOf's team and alone: the same sweeps, reason and result, and the same
// figures for an observer, bit for bit.
TEST_P(SharedSparseRuns, EndAsTheRunAlone)
{
    const WholeRun& run = GetParam();
    std::mt19937_64 random(77);
    const LinearSystem system = modelProblem(110, random);
    ASSERT_GE(system.sparse.nonzeros(), SPARSE_SHARED_FROM_ENTRIES);
    const std::unique_ptr<SystemOperator> one = operatorOf(system);
    ResidualReader aloneReader(*one, system.b);
    SweepObserver* const aloneObservers[] = {&aloneReader};
    const SolveOutcome alone =
        solve(*one, system.b, system.x, run.iteration, run.stop, aloneObservers);
    for (const int helpers : {1, 3}) {
        Engine threads(helpers);
        const std::unique_ptr<SystemOperator> many = operatorOf(system, &threads);
        ResidualReader sharedReader(*many, system.b);
        SweepObserver* const sharedObservers[] = {&sharedReader};
        const SolveOutcome shared =
            solve(*many, system.b, system.x, run.iteration, run.stop, sharedObservers);
        EXPECT_EQ(shared.sweeps, alone.sweeps) << helpers << " helpers";
        EXPECT_EQ(shared.reason, alone.reason) << helpers << " helpers";
        EXPECT_EQ(firstDifference(shared.last, alone.last), std::nullopt) << helpers << " helpers";
        EXPECT_EQ(firstDifference(Vector{sharedReader.read}, Vector{aloneReader.read}),
                  std::nullopt)
            << helpers << " helpers";
    }
}

StopRule normRule(double tolerance)
{
    StopRule rule{tolerance, 2000, StopTest::RESIDUAL_NORM};
    rule.divergence = 1e3;
    return rule;
}

Iteration weighted()
{
    Iteration iteration{Method::WEIGHTED_JACOBI};
    iteration.weight = 0.8;
    return iteration;
}

Iteration conjugateGradients(std::optional<Method> preconditioner)
{
    Iteration iteration{Method::CG};
    iteration.preconditioner = preconditioner;
    iteration.weight = 0.8;
    return iteration;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SharedSparseRuns,
    testing::Values(WholeRun{"JacobiChange", Iteration{Method::JACOBI}, StopRule{1e-12}},
                    WholeRun{"JacobiResidual", Iteration{Method::JACOBI},
                             StopRule{1e-10, 500, StopTest::RESIDUAL}},
                    WholeRun{"JacobiNorm", Iteration{Method::JACOBI}, normRule(1e-11)},
                    WholeRun{"WeightedNorm", weighted(), normRule(1e-11)},
                    WholeRun{"WeightedRunsOut", weighted(), StopRule{-1, 9}},
                    WholeRun{"ConjugateGradients", conjugateGradients(std::nullopt),
                             normRule(1e-12)},
                    WholeRun{"WeightedJacobiPreconditioned",
                             conjugateGradients(Method::WEIGHTED_JACOBI), normRule(1e-12)}),
    [](const testing::TestParamInfo<WholeRun>& info) { return std::string(info.param.name); });

} // namespace
