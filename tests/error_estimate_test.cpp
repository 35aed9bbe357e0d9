// The estimated error against what it is: sequences whose error is known by construction, and
// generated systems of six kinds whose solution is worked out apart, in long double arithmetic
// with iterative refinement.
#include "solver/error_estimate.h"

#include "support/kept_run.h"
#include "support/streams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;
using namespace itersolve::detail;

namespace {

// x_s = limit + sum of c_i z_i^s over the modes: the iterates of an iteration whose error has
// exactly these parts, for the first `sweeps` sweeps.
History sequenceOf(const std::vector<std::vector<double>>& modes, const std::vector<double>& limit,
                   int sweeps)
{
    History history;
    for (int s = 0; s <= sweeps; ++s) {
        Vector x{limit};
        for (const std::vector<double>& mode : modes) // {factor, weight per value...}
            for (std::size_t k = 0; k < limit.size(); ++k)
                x.data[k] += mode[k + 1] * std::pow(mode[0], s);
        history.push_back(x);
    }
    return history;
}

double trueError(const History& history, const std::vector<double>& limit)
{
    double error = 0;
    for (std::size_t k = 0; k < limit.size(); ++k)
        error = std::max(error, std::fabs(history.back().data[k] - limit[k]));
    return error;
}

struct SequenceCase {
    const char* name;
    std::vector<std::vector<double>> modes;
    double rate;
};

class EstimateOfSequences : public testing::TestWithParam<SequenceCase> {};

// One real factor of either sign, or a +/- pair: the estimate is the error itself and the rate
// the factor's magnitude, once settled.
TEST_P(EstimateOfSequences, IsTheErrorOnceSettled)
{
    const SequenceCase& c = GetParam();
    const std::vector<double> limit = {1.0, -2.0};
    const History history = sequenceOf(c.modes, limit, 12);
    ASSERT_TRUE(settledAt(history, 12));
    const std::optional<ErrorEstimate> estimate = estimateAt(history, 12);
    ASSERT_TRUE(estimate && estimate->error);
    EXPECT_NEAR(estimate->rate, c.rate, 1e-6 * c.rate);
    const double truth = trueError(history, limit);
    EXPECT_NEAR(*estimate->error, truth, 1e-5 * truth);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EstimateOfSequences,
    testing::Values(SequenceCase{"Half", {{0.5, 1.0, 0.5}}, 0.5},
                    SequenceCase{"Slow", {{0.99, 1.0, -0.3}}, 0.99},
                    SequenceCase{"AlternatingHalf", {{-0.5, 1.0, 0.5}}, 0.5},
                    SequenceCase{"AlternatingSlow", {{-0.99, 1.0, 0.25}}, 0.99},
                    SequenceCase{"PlusMinusPair", {{0.9, 1.0, 0.2}, {-0.9, 0.5, -1.0}}, 0.9},
                    SequenceCase{"TwoRealFactors", {{0.8, 1.0, 0.0}, {-0.3, 0.0, 1.0}}, 0.8}),
    [](const auto& info) { return std::string(info.param.name); });

// A complex pair rho e^(+-i theta): the changes turn rather than shrink alike, and the estimate
// still finds the error and the rate rho.
TEST(EstimateOfSequences, ComplexPairIsTheErrorOnceSettled)
{
    const double rho = 0.8;
    const double theta = 1.1;
    History history;
    const std::vector<double> limit = {3.0, 1.0};
    for (int s = 0; s <= 14; ++s) {
        const double r = std::pow(rho, s);
        history.push_back(
            Vector{{limit[0] + r * std::cos(theta * s), limit[1] + r * std::sin(theta * s)}});
    }
    ASSERT_TRUE(settledAt(history, 14));
    const std::optional<ErrorEstimate> estimate = estimateAt(history, 14);
    ASSERT_TRUE(estimate && estimate->error);
    EXPECT_NEAR(estimate->rate, rho, 1e-3 * rho); // the growth of conjugate roots, measured
    EXPECT_NEAR(*estimate->error, trueError(history, limit), 1e-6);
}

// Before the rate settles nothing is claimed: where a second part still changes the shrinking
// from one sweep to the next, and at the first sweeps.
TEST(EstimateOfSequences, NotSettledWhileTheShrinkingStillChanges)
{
    const History history =
        sequenceOf({{0.9, 1.0, 0.0}, {0.2, 0.0, 1.0}, {-0.6, 1.0, 1.0}}, {0, 0}, 12);
    EXPECT_FALSE(settledAt(history, 1));
    EXPECT_FALSE(settledAt(history, 2));
    const History jump = [] {
        History h{Vector{{0.0}}, Vector{{1.0}}, Vector{{1.5}}, Vector{{1.9}}, Vector{{1.91}}};
        return h;
    }();
    EXPECT_FALSE(settledAt(jump, 4)) << "0.5, 0.8, then 0.025: not a rate";
}

// ---- Generated systems, solved apart ----

struct System {
    std::string kind;
    Matrix A;
    Vector b;
};

// Gaussian elimination with partial pivoting in long double, then three rounds of iterative
// refinement against the double matrix.
std::vector<long double> solvedApart(const Matrix& A, const Vector& b)
{
    const int n = A.n();
    using Rows = std::vector<std::vector<long double>>;
    const auto eliminate = [n](Rows m) {
        for (int c = 0; c < n; ++c) {
            int pivot = c;
            for (int r = c + 1; r < n; ++r)
                if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                    pivot = r;
            std::swap(m[c], m[pivot]);
            for (int r = c + 1; r < n; ++r) {
                const long double f = m[r][c] / m[c][c];
                for (int j = c; j <= n; ++j)
                    m[r][j] -= f * m[c][j];
            }
        }
        std::vector<long double> x(n);
        for (int i = n - 1; i >= 0; --i) {
            long double sum = m[i][n];
            for (int j = i + 1; j < n; ++j)
                sum -= m[i][j] * x[j];
            x[i] = sum / m[i][i];
        }
        return x;
    };
    Rows m(n, std::vector<long double>(n + 1));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            m[i][j] = A.data[i][j];
        m[i][n] = b.data[i];
    }
    std::vector<long double> x = eliminate(m);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < n; ++i) {
            long double residual = b.data[i];
            for (int j = 0; j < n; ++j)
                residual -= static_cast<long double>(A.data[i][j]) * x[j];
            m[i][n] = residual;
        }
        const std::vector<long double> correction = eliminate(m);
        for (int i = 0; i < n; ++i)
            x[i] += correction[i];
    }
    return x;
}

TEST(SolvedApart, FindsKnownSolutions)
{
    Matrix A;
    A.data = {{4, 1, 1}, {1, 3, 2}};
    const std::vector<long double> x = solvedApart(A, Vector{{1, 2}});
    EXPECT_NEAR(static_cast<double>(x[0]), 1.0 / 11, 1e-15);
    EXPECT_NEAR(static_cast<double>(x[1]), 7.0 / 11, 1e-15);
    A.data = {{0, 2, 0}, {3, 0, 0}}; // needs the pivoting
    const std::vector<long double> y = solvedApart(A, Vector{{4, 9}});
    EXPECT_NEAR(static_cast<double>(y[0]), 3.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(y[1]), 2.0, 1e-15);
}

Matrix sized(int n)
{
    Matrix A;
    A.data.assign(n, Row(n + 1, 0.0));
    return A;
}

// Off-diagonal values of magnitude up to 1, the diagonal `dominance` times their row's sum.
Matrix dominantMatrix(int n, double dominance, bool positive, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> value(positive ? 0.0 : -1.0, 1.0);
    Matrix A = sized(n);
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = 0; j < n; ++j)
            if (i != j) {
                A.data[i][j] = value(random);
                sum += std::fabs(A.data[i][j]);
            }
        A.data[i][i] = dominance * sum;
    }
    return A;
}

// Jacobi's iteration matrix M (A = I - M, its diagonal zero) with the eigenvalues
// rho e^(+-i theta) and -2 rho cos(theta), for a cyclic M of x forward and y backward.
Matrix complexPairMatrix(double rho, double theta)
{
    const double c = std::cos(theta);
    const double xy = rho * rho * (4 * c * c - 1) / 3;
    const double product = 2 * rho * rho * rho * c;
    const double x = std::cbrt((product + std::sqrt(product * product - 4 * xy * xy * xy)) / 2);
    const double y = xy / x;
    Matrix A = sized(3);
    A.data = {{1, -x, -y, 0}, {-y, 1, -x, 0}, {-x, -y, 1, 0}};
    return A;
}

System generated(int kind, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    System system;
    switch (kind) {
    case 0:
        system = {
            "dominant",
            dominantMatrix(4 + static_cast<int>(random() % 12), 1.3 + unit(random), false, random),
            {}};
        break;
    case 1: {
        const double c = 0.85 + 0.14 * unit(random);
        system = {"symmetric 2x2", sized(2), {}};
        system.A.data = {{1, c, 0}, {c, 1, 0}};
        break;
    }
    case 2: {
        const int n = 5 + static_cast<int>(random() % 6);
        system = {"1D Poisson", sized(n), {}};
        for (int i = 0; i < n; ++i) {
            system.A.data[i][i] = 2;
            if (i > 0)
                system.A.data[i][i - 1] = -1;
            if (i + 1 < n)
                system.A.data[i][i + 1] = -1;
        }
        break;
    }
    case 3:
        system = {"complex pair",
                  complexPairMatrix(0.5 + 0.4 * unit(random),
                                    (60 + 20 * unit(random)) * std::numbers::pi / 180),
                  {}};
        break;
    case 4:
        system = {
            "slow", dominantMatrix(4 + static_cast<int>(random() % 8), 1.08, true, random), {}};
        break;
    default:
        system = {
            "fast", dominantMatrix(4 + static_cast<int>(random() % 12), 8, false, random), {}};
    }
    const int n = system.A.n();
    system.b.data.resize(n);
    for (int i = 0; i < n; ++i)
        system.A.data[i][n] = system.b.data[i] = 2 * unit(random) - 1;
    return system;
}

// Of the estimates shown at the last sweep of converging runs (both methods, precisions 1e-3 to
// 10^-4.5): at least 95 % within a factor 2 of the last iterate's true error and none below a
// third of it; an estimate shown in at least 90 % of the converging runs of 5 sweeps or more.
TEST(EstimateOfGeneratedSystems, MeetsItsTargetsOnSixKinds)
{
    std::mt19937_64 random(7);
    int converging = 0;
    int shown = 0;
    int withinTwo = 0;
    int belowAThird = 0;
    for (int run = 0; run < 400; ++run) {
        const System system = generated(run % 6, random);
        const double e = std::pow(10.0, -3 - 0.5 * (run / 6 % 4));
        for (const Method method : {Method::JACOBI, Method::GAUSS_SEIDEL}) {
            const Vector x{std::vector<double>(system.b.data.size(), 0.0)};
            const SolvedRun result =
                solveKept(Iteration{method}, system.A, system.b, x, e, nowhere());
            const std::size_t last = result.history.size() - 1;
            if (failureOf(result.reason) || last < 5)
                continue;
            ++converging;
            const std::optional<ErrorEstimate> estimate = estimateAt(result.history, last);
            if (!settledAt(result.history, last) || !estimate || !estimate->error)
                continue;
            ++shown;
            const std::vector<long double> solution = solvedApart(system.A, system.b);
            long double truth = 0;
            for (std::size_t k = 0; k < solution.size(); ++k)
                truth = std::max(truth, std::fabs(result.history[last].data[k] - solution[k]));
            const double ratio = *estimate->error / static_cast<double>(truth);
            withinTwo += ratio >= 0.5 && ratio <= 2;
            belowAThird += ratio < 1.0 / 3;
            EXPECT_GE(ratio, 1.0 / 3)
                << system.kind << ", " << namesOf(method).option << ", " << last << " sweeps";
        }
    }
    EXPECT_GE(shown, 0.9 * converging) << shown << " of " << converging;
    EXPECT_GE(withinTwo, 0.95 * shown) << withinTwo << " of " << shown;
    EXPECT_EQ(belowAThird, 0);
    RecordProperty("shown", std::to_string(shown) + " of " + std::to_string(converging));
    RecordProperty("within_two", std::to_string(withinTwo));
}

// Stopped by the estimated error, on the six kinds, precisions 1e-3 to 1e-10, by both methods
// and over-relaxation: the result's true error is at most the precision in at least 99 % of the
// runs that give one, and never more than three times it.
TEST(EstimateOfGeneratedSystems, StopsRunsWithinThePrecision)
{
    std::mt19937_64 random(19);
    int results = 0;
    int within = 0;
    double worst = 0;
    for (int run = 0; run < 300; ++run) {
        const System system = generated(run % 6, random);
        const double e = std::pow(10.0, -3 - (run / 6 % 8));
        const std::vector<long double> solution = solvedApart(system.A, system.b);
        for (const Iteration& iteration :
             {Iteration{Method::JACOBI}, Iteration{Method::GAUSS_SEIDEL},
              Iteration{Method::SOR, 1.2}}) {
            const Vector x{std::vector<double>(system.b.data.size(), 0.0)};
            const SolvedRun result = solveKept(iteration, system.A, system.b, x,
                                               StopRule{e, 20'000, StopTest::ERROR}, nowhere());
            if (failureOf(result.reason))
                continue;
            ++results;
            long double truth = 0;
            for (std::size_t k = 0; k < solution.size(); ++k)
                truth = std::max(truth, std::fabs(result.history.back().data[k] - solution[k]));
            within += truth <= e;
            worst = std::max(worst, static_cast<double>(truth) / e);
            EXPECT_LE(truth, 3 * e)
                << system.kind << ", " << namesOf(iteration.method).option << ", precision " << e;
        }
    }
    EXPECT_GE(within, 0.99 * results) << within << " of " << results;
    RecordProperty("within", std::to_string(within) + " of " + std::to_string(results));
    RecordProperty("worst_ratio", std::to_string(worst));
}

// The rate has settled where two estimates agree within 30 % of the later one, a share of the
// rate and not a difference of so much: 0.1 then 0.35 differ by 0.25, far more than 30 %.
TEST(SettledRate, IsAShareOfTheRate)
{
    const auto estimate = [](double rate) { return std::optional(ErrorEstimate{rate, 1e-3}); };
    EXPECT_FALSE(settled(estimate(0.1), estimate(0.35)));
    EXPECT_TRUE(settled(estimate(0.3), estimate(0.35)));
    EXPECT_TRUE(settled(estimate(0.75), estimate(1.0)));
    EXPECT_FALSE(settled(estimate(0.65), estimate(1.0)));
    EXPECT_FALSE(settled(std::nullopt, estimate(0.5)));
    EXPECT_FALSE(settled(estimate(0.5), std::nullopt));
}

} // namespace
