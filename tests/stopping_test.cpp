// The stop rule's three tests, each ending a run at the first sweep where it holds, as worked out
// here from the whole run kept with the change test held to a precision never met.
#include "operators/sweep_terms.h"
#include "reference/reference_forms.h"
#include "solver/error_estimate.h"
#include "solver/stopping.h"
#include "support/kept_run.h"
#include "support/streams.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

// The rows of A with b behind each.
LinearSystem systemOf(const std::vector<std::vector<double>>& rows)
{
    LinearSystem system;
    const int n = static_cast<int>(rows.size());
    createMatrixRows(system.A, n, n + 1);
    initVector(system.b, n);
    initVector(system.x, n);
    for (int k = 0; k < n; ++k) {
        std::copy(rows[k].begin(), rows[k].end(), system.A.data[k].begin());
        system.b.data[k] = rows[k][n];
    }
    return system;
}

// ||b - A x||_2 as a plain loop: each row's residual b(k) minus its products in column order,
// the squares added in row order, then the square root.
double plainResidualNorm(const LinearSystem& system, const Vector& x)
{
    double squares = 0;
    for (int k = 0; k < x.n(); ++k) {
        double r = system.b.data[k];
        for (int j = 0; j < x.n(); ++j) {
            const double product = system.A.data[k][j] * x.data[j];
            r -= product;
        }
        const double square = r * r;
        squares += square;
    }
    return std::sqrt(squares);
}

// The first sweep of the history at which the test holds, or none within it.
std::optional<std::size_t> firstSweepHolding(const LinearSystem& system, const History& history,
                                             StopTest test, double e)
{
    for (std::size_t s = 1; s < history.size(); ++s) {
        const double change = largestChange(history[s - 1], history[s]);
        bool holds = false;
        switch (test) {
        case StopTest::CHANGE:
            holds = !(change > e);
            break;
        case StopTest::RESIDUAL:
            holds = !(plainLargestResidual(system.A, system.b, history[s]) > e);
            break;
        case StopTest::ERROR: {
            const std::optional<ErrorEstimate> now = estimateAt(history, s);
            holds =
                (change == 0 && !(0 > e)) || (s >= 3 && settled(estimateAt(history, s - 1), now) &&
                                              now->error && !(*now->error > e));
            break;
        }
        case StopTest::RESIDUAL_NORM:
            holds = plainResidualNorm(system, history[s]) <= e;
            break;
        }
        if (holds)
            return s;
    }
    return std::nullopt;
}

// The first sweep that changed no value, or none.
std::optional<std::size_t> firstUnchanged(const History& history)
{
    for (std::size_t s = 1; s < history.size(); ++s)
        if (history[s].data == history[s - 1].data)
            return s;
    return std::nullopt;
}

struct StopCase {
    const char* name;
    std::vector<std::vector<double>> rows;
    Iteration iteration;
};

class StopRules : public testing::TestWithParam<StopCase> {};

TEST_P(StopRules, EachEndsAtTheFirstSweepWhereItHolds)
{
    const StopCase& c = GetParam();
    const LinearSystem system = systemOf(c.rows);
    constexpr int LIMIT = 400;
    const SolvedRun whole = solveKept(c.iteration, system.A, system.b, system.x,
                                      StopRule{-1, LIMIT, StopTest::CHANGE}, nowhere());
    ASSERT_EQ(whole.history.size(), static_cast<std::size_t>(LIMIT + 1));
    for (const StopTest test :
         {StopTest::CHANGE, StopTest::RESIDUAL, StopTest::ERROR, StopTest::RESIDUAL_NORM})
        for (const double e : {1e-2, 1e-5, 1e-9, 0.0}) {
            const SolvedRun run = solveKept(c.iteration, system.A, system.b, system.x,
                                            StopRule{e, LIMIT, test}, nowhere());
            const std::optional<std::size_t> expected =
                firstSweepHolding(system, whole.history, test, e);
            const std::string where = std::string(namesOf(test).option) + " " + std::to_string(e);
            // A sweep that changes nothing first ends the error's and the norm's tests as
            // stagnated: a result for the one, none for the other.
            const std::optional<std::size_t> still = firstUnchanged(whole.history);
            const bool stagnates = test == StopTest::ERROR || test == StopTest::RESIDUAL_NORM;
            if (stagnates && still && (!expected || *still <= *expected)) {
                EXPECT_EQ(run.reason, StopReason::STAGNATED) << where;
                EXPECT_EQ(run.history.size(), *still + 1) << where;
                EXPECT_EQ(hasResult(run.reason, test), test == StopTest::ERROR) << where;
                continue;
            }
            if (!expected) {
                EXPECT_EQ(failureOf(run.reason, test), StopReason::SWEEP_LIMIT) << where;
                continue;
            }
            EXPECT_EQ(run.reason, metBy(test)) << where;
            ASSERT_EQ(run.history.size(), *expected + 1) << where;
            EXPECT_EQ(run.history.back().data, whole.history[*expected].data) << where;
            if (test == StopTest::RESIDUAL) { // exactly: the result's residual is within it
                EXPECT_LE(plainLargestResidual(system.A, system.b, run.history.back()), e) << where;
            }
        }
}

const std::vector<std::vector<double>> PLAIN = {{4, 1, 1}, {1, 3, 2}};
const std::vector<std::vector<double>> SLOW = {{1, 0.99, 1.99}, {0.99, 1, 1.99}};
const std::vector<std::vector<double>> THREE = {{5, 1, -2, 1}, {1, 4, 1, 2}, {-2, 1, 6, 3}};

INSTANTIATE_TEST_SUITE_P(SmallSystems, StopRules,
                         testing::Values(StopCase{"PlainJacobi", PLAIN, {Method::JACOBI}},
                                         StopCase{
                                             "PlainGaussSeidel", PLAIN, {Method::GAUSS_SEIDEL}},
                                         StopCase{"SlowGaussSeidel", SLOW, {Method::GAUSS_SEIDEL}},
                                         StopCase{"SlowJacobi", SLOW, {Method::JACOBI}},
                                         StopCase{"ThreeSor", THREE, {Method::SOR, 1.3}},
                                         StopCase{"ThreeJacobi", THREE, {Method::JACOBI}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An iterate that is no longer finite ends a run under the residual and the error tests, which
// could never hold again; the change test goes on as it always has.
TEST(StopRules, AValueThatIsNotFiniteEndsTheNewTests)
{
    const LinearSystem system = systemOf({{0, 1, 1}, {1, 1, 2}}); // a zero on the diagonal
    for (const StopTest test : {StopTest::RESIDUAL, StopTest::ERROR}) {
        const SolvedRun run = solveKept(Iteration{Method::JACOBI}, system.A, system.b, system.x,
                                        StopRule{1e-6, 1000, test}, nowhere());
        EXPECT_EQ(failureOf(run.reason), StopReason::NOT_FINITE);
        EXPECT_EQ(run.history.size(), 2u);
    }
}

} // namespace
