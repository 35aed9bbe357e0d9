#include "solver/iterative_solver.h"

#include "support/case_names.h"
#include "support/kept_run.h"
#include "support/streams.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

using namespace itersolve;

namespace {

using case_names::PrintTo;

using Rows = std::vector<Row>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const double TWO_53 = std::ldexp(1.0, 53);

Matrix matrixOf(const Rows& rows)
{
    Matrix matrix = createMatrix();
    createMatrixRows(matrix, static_cast<int>(rows.size()));
    matrix.data = rows;
    return matrix;
}

// The printed line of an iterate whose n values are all `value`, worked out without the
// program's own printing.
std::string line(double value, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%le, ", value);
        text += buffer;
    }
    return text + "\n";
}

struct SolverCase {
    const char* name;
    Method method;
    Rows A;
    std::vector<double> b;
    std::vector<double> x;
    double e;
    std::string iterates;              // every line the solver writes
    std::optional<StopReason> failure; // or a history whose last entry is the result
};

// For A = ((2, 1), (1, 2)), b = 0 and x = (1, 1), Jacobi halves the values and flips their sign
// each sweep: iterate k is (-1/2)^k in both places, and sweep k changes them by 3 * 2^-k. So
// the precision 2^-98 is met on sweep 100 exactly, and 2^-99 is not met within 100 sweeps.
std::string halvingIterates()
{
    std::string text;
    for (int k = 1; k <= 100; ++k)
        text += line(std::ldexp(k % 2 ? -1.0 : 1.0, -k), 2);
    return text;
}

const Rows HALVING = {{2, 1}, {1, 2}};

// The nan that the processor makes of 0/0, whose sign differs between processors.
const double ZERO_BY_ZERO = [] {
    volatile double zero = 0;
    return zero / zero;
}();

// The printed line of an iterate, worked out without the program's own printing.
std::string lineOf(std::initializer_list<double> values)
{
    std::string text;
    for (double value : values)
        text += line(value, 1).substr(0, line(value, 1).size() - 1);
    return text + "\n";
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

const std::vector<SolverCase> SOLVER_CASES = {
    {"Jacobi2x2",
     Method::JACOBI,
     {{4, 1}, {1, 3}},
     {1, 2},
     {0, 0},
     0.001,
     "2.500000e-01, 6.666667e-01, \n"
     "8.333333e-02, 5.833333e-01, \n"
     "1.041667e-01, 6.388889e-01, \n"
     "9.027778e-02, 6.319444e-01, \n"
     "9.201389e-02, 6.365741e-01, \n"
     "9.085648e-02, 6.359954e-01, \n"
     "9.100116e-02, 6.363812e-01, \n",
     std::nullopt},
    {"GaussSeidel2x2",
     Method::GAUSS_SEIDEL,
     {{4, 1}, {1, 3}},
     {1, 2},
     {0, 0},
     0.001,
     "2.500000e-01, 5.833333e-01, \n"
     "1.041667e-01, 6.319444e-01, \n"
     "9.201389e-02, 6.359954e-01, \n"
     "9.100116e-02, 6.363329e-01, \n"
     "9.091676e-02, 6.363611e-01, \n",
     std::nullopt},
    // Every row subtracts both of its off-diagonal terms; the values are exact binary fractions
    // (1.0078125 is a tie that the exponent form rounds to even).
    {"Jacobi3x3",
     Method::JACOBI,
     {{4, 1, 1}, {1, 4, 1}, {1, 1, 4}},
     {6, 6, 6},
     {0, 0, 0},
     1,
     line(1.5, 3) + line(0.75, 3),
     std::nullopt},
    {"GaussSeidel3x3UsesTheNewValues",
     Method::GAUSS_SEIDEL,
     {{4, 1, 1}, {1, 4, 1}, {1, 1, 4}},
     {6, 6, 6},
     {0, 0, 0},
     0.5,
     "1.500000e+00, 1.125000e+00, 8.437500e-01, \n"
     "1.007812e+00, 1.037109e+00, 9.887695e-01, \n",
     std::nullopt},
    // Row 1 gives 0 only when its left term is subtracted before its right term and each
    // product on its own: (1 + 2^53) rounds to 2^53 before 2^53 is taken away.
    {"OrderOfOperationsAndInitialGuess",
     Method::JACOBI,
     {{1, 0, 0}, {-TWO_53, 1, TWO_53}, {0, 0, 1}},
     {1, 1, 1},
     {1, 0, 1},
     0,
     "1.000000e+00, 0.000000e+00, 1.000000e+00, \n",
     std::nullopt},
    {"ZeroPrecisionFirstSweepChangesNothing",
     Method::JACOBI,
     {{2}},
     {4},
     {2},
     0,
     line(2, 1),
     std::nullopt},
    {"NanPrecisionStopsAfterOneSweep",
     Method::GAUSS_SEIDEL,
     {{4, 1}, {1, 3}},
     {1, 2},
     {0, 0},
     nan,
     "2.500000e-01, 5.833333e-01, \n",
     std::nullopt},
    {"PrecisionMetOnTheLastSweep",
     Method::JACOBI,
     HALVING,
     {0, 0},
     {1, 1},
     std::ldexp(1.0, -98),
     halvingIterates(),
     std::nullopt},
    {"NoConvergenceWithin100Sweeps",
     Method::JACOBI,
     HALVING,
     {0, 0},
     {1, 1},
     std::ldexp(1.0, -99),
     halvingIterates(),
     StopReason::SWEEP_LIMIT},
    {"NegativePrecisionIsNeverMet",
     Method::GAUSS_SEIDEL,
     {{2}},
     {4},
     {2},
     -1,
     repeated(line(2, 1), 100),
     StopReason::SWEEP_LIMIT},
    // Row 1 is 0/0 in every sweep. Its change, a nan, must not hide row 0's change of 1 in the
    // first sweep; in the second, row 0 meets row 1's nan too and nothing is left to compare.
    {"NanChangeDoesNotHideALargerOne",
     Method::JACOBI,
     {{1, 0}, {0, 0}},
     {1, 0},
     {0, 0},
     0.5,
     lineOf({1, ZERO_BY_ZERO}) + lineOf({ZERO_BY_ZERO, ZERO_BY_ZERO}),
     StopReason::NOT_FINITE},
    // 1/0 is infinite; the second sweep's change inf - inf is not a number and counts as none.
    {"ZeroDiagonal",
     Method::JACOBI,
     {{0}},
     {1},
     {0},
     0.001,
     "inf, \ninf, \n",
     StopReason::NOT_FINITE},
    // Overflow: the values swing between inf and -inf, which changes them by inf every sweep; at
    // the limit the last iterate is not finite, and that is what the run is told.
    {"DivergingToInfinityIsNotFiniteAtTheLimit",
     Method::JACOBI,
     {{1, 1e300}, {1e300, 1}},
     {1, 1},
     {1, 1},
     1,
     line(-1e300, 2) + repeated(line(INFINITY, 2) + line(-INFINITY, 2), 49) + line(INFINITY, 2),
     StopReason::NOT_FINITE},
};

class SolverTable : public testing::TestWithParam<SolverCase> {};

TEST_P(SolverTable, WritesEveryIterateAndAnswersTheResult)
{
    const SolverCase& c = GetParam();
    const Matrix A = matrixOf(c.A);
    const Vector b{c.b};
    const Vector x{c.x};
    OutputCapture out;

    const SolvedRun result = solveKept(Iteration{c.method}, A, b, x, c.e, out.stream());

    EXPECT_EQ(out.text(), c.iterates);
    EXPECT_EQ(x.data, c.x) << "the initial guess is left as it was";
    if (c.failure) {
        ASSERT_TRUE(failureOf(result.reason).has_value());
        EXPECT_EQ(*failureOf(result.reason), *c.failure);
        return;
    }
    ASSERT_FALSE(failureOf(result.reason).has_value());
    const History& history = result.history;
    EXPECT_LE(history.size(), static_cast<std::size_t>(HISTORY_CAPACITY));
    EXPECT_EQ(history.front().data, c.x);
    const std::string lastLine =
        c.iterates.substr(c.iterates.rfind('\n', c.iterates.size() - 2) + 1);
    OutputCapture reported;
    printVector(history.back(), reported.stream());
    EXPECT_EQ(reported.text(), lastLine) << "the result is the last iterate";
}

INSTANTIATE_TEST_SUITE_P(Solver, SolverTable, testing::ValuesIn(SOLVER_CASES), case_names::byName);

TEST(Solver, HistoryHoldsTheGuessAndEveryIterate)
{
    const Matrix A = matrixOf(HALVING);
    OutputCapture out;
    const SolvedRun result = solveKept(Iteration{Method::JACOBI}, A, Vector{{0, 0}}, Vector{{1, 1}},
                                       std::ldexp(1.0, -98), out.stream());
    const History& history = result.history;
    ASSERT_EQ(history.size(), 101u);
    for (int k = 0; k <= 100; ++k)
        EXPECT_EQ(history[k].data, std::vector<double>(2, std::ldexp(k % 2 ? -1.0 : 1.0, -k)));
}

TEST(Solver, NotANumberResultIsAFailure)
{
    // 0/0 gives a nan, whose change counts as none, so the iteration ends at once.
    OutputCapture out;
    const SolvedRun result = solveKept(Iteration{Method::GAUSS_SEIDEL}, matrixOf({{0}}),
                                       Vector{{0}}, Vector{{0}}, 1, out.stream());
    ASSERT_TRUE(failureOf(result.reason).has_value());
    EXPECT_EQ(failureOf(result.reason), StopReason::NOT_FINITE);
}

} // namespace
