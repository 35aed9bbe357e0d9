#include "run/convergence_plot.h"

#include "operators/operator_of.h"

#include "run/svg_plot.h"
#include "support/case_names.h"
#include "support/kept_run.h"
#include "support/plot_runs.h"
#include "support/streams.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace itersolve;
using namespace itersolve::detail;
using namespace itersolve::plot_runs;

namespace {

using plot_runs::inf;
using plot_runs::nan;

using case_names::PrintTo;
using Kind = LogPoint::Kind;

struct PlotCase {
    const char* name;
    Method method;
    std::vector<double> iterates;
    std::optional<StopReason> failure;
    double e;
    std::string title;
    std::vector<Kind> kinds;
    std::vector<double> changes; // of the VALUE points, in order
    bool precisionDrawn;
};

class PlotModel : public testing::TestWithParam<PlotCase> {};

TEST_P(PlotModel, PointsAndTitle)
{
    const PlotCase& c = GetParam();
    const ConvergencePlot plot = makeConvergencePlot(
        recordDense(Iteration{c.method}, ONE, ZERO, runOf(c.iterates, c.failure), c.e));
    EXPECT_EQ(plot.title, c.title);
    ASSERT_EQ(plot.changes.size(), c.kinds.size());
    std::vector<double> changes;
    for (std::size_t s = 0; s < plot.changes.size(); ++s) {
        EXPECT_EQ(plot.changes[s].sweep, static_cast<int>(s) + 1);
        EXPECT_EQ(plot.changes[s].kind, c.kinds[s]) << "sweep " << s + 1;
        if (plot.changes[s].kind == Kind::VALUE)
            changes.push_back(plot.changes[s].value);
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(plot.precision.has_value(), c.precisionDrawn);
    ASSERT_EQ(plot.residuals.size(), c.iterates.size() + 1) << "from the guess on";
    for (std::size_t s = 0; s < plot.residuals.size(); ++s) // |0 - 1 * x| is |x|
        if (plot.residuals[s].kind == Kind::VALUE) {
            EXPECT_EQ(plot.residuals[s].value, std::fabs(s == 0 ? 0 : c.iterates[s - 1]));
        }
    ASSERT_EQ(plot.values.size(), 1u) << "one line for the one unknown";
    EXPECT_EQ(plot.values[0].size(), c.iterates.size() + 1) << "from the guess on";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, PlotModel, testing::Values(
    PlotCase{"Converging", Method::GAUSS_SEIDEL, {0.5, 0.52, 0.5205}, std::nullopt, 0.001,
             "Gauss\u2013Seidel, 1 equation: stopped after 3 sweeps, change 5e-4 \u2264 precision 1e-3",
             {Kind::VALUE, Kind::VALUE, Kind::VALUE}, {0.5, 0.52 - 0.5, 0.5205 - 0.52}, true},
    PlotCase{"ToTheLimit", Method::JACOBI, {10, 300}, StopReason::SWEEP_LIMIT, 1e-6,
             "Jacobi, 1 equation: no result within 2 sweeps", {Kind::VALUE, Kind::VALUE}, {10, 290}, true},
    PlotCase{"ZeroChange", Method::JACOBI, {2, 2}, std::nullopt, 0,
             "Jacobi, 1 equation: stopped after 2 sweeps, change 0 \u2264 precision 0",
             {Kind::VALUE, Kind::ZERO}, {2}, false},
    PlotCase{"NanChangeIsNotFinite", Method::JACOBI, {nan}, StopReason::NOT_FINITE, 0.1,
             "Jacobi, 1 equation: sweep 1 gave a value that is not finite", {Kind::NOT_FINITE}, {}, true},
    PlotCase{"InfiniteChange", Method::JACOBI, {4, inf, inf}, StopReason::NOT_FINITE, 1,
             "Jacobi, 1 equation: sweep 2 gave a value that is not finite",
             {Kind::VALUE, Kind::NOT_FINITE, Kind::NOT_FINITE}, {4}, true},
    PlotCase{"NanPrecision", Method::JACOBI, {0.25}, std::nullopt, nan,
             "Jacobi, 1 equation: stopped after 1 sweep, change 0.25, precision not a number",
             {Kind::VALUE}, {0.25}, false},
    PlotCase{"NegativePrecision", Method::GAUSS_SEIDEL, {3, 3.5}, StopReason::SWEEP_LIMIT, -1,
             "Gauss\u2013Seidel, 1 equation: no result within 2 sweeps", {Kind::VALUE, Kind::VALUE},
             {3, 0.5}, false}),
    case_names::byName);
// clang-format on

// A real run of `system` (rows of A, then b) by the method to the precision e.
struct RealRun {
    Matrix A;
    Vector b;
    SolvedRun result;
};

RealRun solved(const std::vector<Row>& rows, Method method, double e)
{
    RealRun run;
    const int n = static_cast<int>(rows.size());
    createMatrixRows(run.A, n, n + 1);
    initVector(run.b, n);
    for (int k = 0; k < n; ++k) {
        run.A.data[k] = rows[k];
        run.b.data[k] = rows[k][n];
    }
    OutputCapture iterates;
    run.result = solveKept(Iteration{method}, run.A, run.b, Vector{std::vector<double>(n, 0.0)}, e,
                           iterates.stream());
    return run;
}

// The largest distance of the last iterate from `solution`.
double trueError(const SolvedRun& result, const std::vector<double>& solution)
{
    double error = 0;
    for (std::size_t k = 0; k < solution.size(); ++k)
        error = std::max(error, std::fabs(result.history.back().data[k] - solution[k]));
    return error;
}

// Where b was made as A·(1, ..., 1), the record has each iterate's distance from the ones, and
// the picture draws it with a legend entry of its own; elsewhere neither shows.
TEST(PlotModel, TheTrueErrorWhereTheSolutionIsKnown)
{
    const RealRun run = solved({{1, 0.99, 1.99}, {0.99, 1, 1.99}}, Method::GAUSS_SEIDEL, 1e-2);
    LinearSystem system{run.A, run.b, Vector{std::vector<double>(2, 0.0)}};
    const RunRecord unknown =
        recordRun(Iteration{Method::GAUSS_SEIDEL}, system, *operatorOf(system), run.result, 1e-2);
    EXPECT_TRUE(unknown.trueErrors.empty());
    EXPECT_EQ(drawSvg(makeConvergencePlot(unknown)).find("true error"), std::string::npos);
    system.solutionIsOnes = true;
    const RunRecord known =
        recordRun(Iteration{Method::GAUSS_SEIDEL}, system, *operatorOf(system), run.result, 1e-2);
    ASSERT_EQ(known.trueErrors.size(), known.iterates.size());
    EXPECT_EQ(known.trueErrors.front().value, 1);
    EXPECT_EQ(known.trueErrors.back().value, trueError(run.result, {1, 1}));
    const std::string svg = drawSvg(makeConvergencePlot(known));
    EXPECT_NE(svg.find(">true error</text>"), std::string::npos);
    EXPECT_NE(svg.find("estimated and true error"), std::string::npos);
}

// Slow contraction: a small change per sweep is far from a small error, and the rate tells.
TEST(PlotModel, TheEstimatedErrorFindsASmallChangeFarFromTheSolution)
{
    const RealRun run = solved({{1, 0.99, 1.99}, {0.99, 1, 1.99}}, Method::GAUSS_SEIDEL, 1e-2);
    const ConvergencePlot plot = makeConvergencePlot(
        recordDense(Iteration{Method::GAUSS_SEIDEL}, run.A, run.b, run.result, 1e-2));
    const double truth = trueError(run.result, {1, 1});
    EXPECT_NEAR(truth, 0.4899, 1e-4);
    ASSERT_FALSE(plot.estimatedErrors.empty());
    EXPECT_EQ(plot.estimatedErrors.back().sweep, plot.changes.back().sweep);
    EXPECT_NEAR(plot.estimatedErrors.back().value, truth, 0.05 * truth);
    EXPECT_EQ(plot.title, "Gauss\u2013Seidel, 2 equations: stopped after 36 sweeps, change 9.9e-3 "
                          "\u2264 precision 1e-2, estimated error 0.49");
    EXPECT_EQ(plot.rateText, "change shrinks \u00d70.980 a sweep; estimated error 0.49");
    EXPECT_LT(plot.residuals.back().value, 0.01) << "the residual does not tell";
}

TEST(PlotModel, ConvergingRunHasARateBelowOneAndASmallEstimate)
{
    const RealRun run = solved({{4, 1, 1}, {1, 3, 2}}, Method::GAUSS_SEIDEL, 1e-3);
    const ConvergencePlot plot = makeConvergencePlot(
        recordDense(Iteration{Method::GAUSS_SEIDEL}, run.A, run.b, run.result, 1e-3));
    EXPECT_EQ(plot.changes.size(), 5u);
    ASSERT_FALSE(plot.estimatedErrors.empty());
    EXPECT_LT(plot.estimatedErrors.back().value, 1e-3);
    EXPECT_GE(plot.estimatedErrors.back().value, 0.5 * trueError(run.result, {1.0 / 11, 7.0 / 11}));
    EXPECT_EQ(plot.rateText.rfind("change shrinks \u00d7", 0), 0u) << plot.rateText;
    EXPECT_TRUE(plot.valueAxis.has_value()) << "values within a thousandfold: linear";
    EXPECT_FALSE(plot.symlogAxis.has_value());
}

TEST(PlotModel, DivergingRunSaysSo)
{
    const RealRun run = solved({{2, -1, 1, 2}, {2, 2, 2, 6}, {-1, -1, 2, 0}}, Method::JACOBI, 1e-7);
    const ConvergencePlot plot =
        makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, run.A, run.b, run.result, 1e-7));
    EXPECT_EQ(plot.title, "Jacobi, 3 equations: no result within 100 sweeps");
    // Its residual grows by Jacobi's spectral radius, sqrt(5)/2 = 1.118, a sweep.
    EXPECT_EQ(plot.rateText, "the residual grows \u00d71.1 a sweep: the method diverges on this "
                             "system");
    EXPECT_TRUE(plot.estimatedErrors.size() < plot.changes.size());
    // The values grow to ±1e5 from about 1: on a linear axis the first 60 sweeps would be flat.
    ASSERT_TRUE(plot.symlogAxis.has_value());
    EXPECT_FALSE(plot.valueAxis.has_value());
    EXPECT_TRUE(plot.symlogAxis->negative);
    for (const std::vector<double>& unknown : plot.values)
        for (const double value : unknown)
            EXPECT_LE(std::fabs(symlogPosition(*plot.symlogAxis, value)), plot.symlogAxis->decades);
}

TEST(PlotModel, LimitWithAShrinkingChangeSaysHowManyMoreSweeps)
{
    const RealRun run = solved({{1, 0.99, 1.99}, {0.99, 1, 1.99}}, Method::JACOBI, 1e-6);
    const ConvergencePlot plot =
        makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, run.A, run.b, run.result, 1e-6));
    EXPECT_EQ(plot.title, "Jacobi, 2 equations: no result within 100 sweeps");
    EXPECT_NE(plot.rateText.find("more sweeps would have met the precision"), std::string::npos)
        << plot.rateText;
}

TEST(PlotModel, AZeroOnTheDiagonalGivesValuesThatAreNotFinite)
{
    const RealRun run = solved({{0, 1}}, Method::JACOBI, 1e-3);
    const ConvergencePlot plot =
        makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, run.A, run.b, run.result, 1e-3));
    EXPECT_EQ(plot.title, "Jacobi, 1 equation: sweep 1 gave a value that is not finite");
    EXPECT_EQ(plot.residuals.back().kind, Kind::NOT_FINITE);
    EXPECT_TRUE(plot.estimatedErrors.empty());
}

TEST(PlotModel, OneSweepHasNoRate)
{
    const RealRun run = solved({{2, 4}}, Method::GAUSS_SEIDEL, 10);
    const ConvergencePlot plot = makeConvergencePlot(
        recordDense(Iteration{Method::GAUSS_SEIDEL}, run.A, run.b, run.result, 10));
    EXPECT_EQ(plot.title, "Gauss\u2013Seidel, 1 equation: stopped after 1 sweep, change 2 "
                          "\u2264 precision 10");
    EXPECT_EQ(plot.rateText, "");
    EXPECT_TRUE(plot.estimatedErrors.empty());
    EXPECT_EQ(plot.residuals.back().kind, Kind::ZERO);
}

TEST(PlotModel, NumbersAsPeopleWriteThem)
{
    const std::pair<double, const char*> cases[] = {{1e-6, "1e-6"},       {8.1e-3, "8.1e-3"},
                                                    {0.63, "0.63"},       {0.4899, "0.49"},
                                                    {9.947e-3, "9.9e-3"}, {2, "2"},
                                                    {150, "150"},         {0.5, "0.5"},
                                                    {2.5e5, "2.5e5"},     {0, "0"},
                                                    {-0.25, "-0.25"},     {inf, "not finite"},
                                                    {nan, "not finite"},  {DBL_MAX, "1.8e308"},
                                                    {5e-324, "4.9e-324"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(readableNumber(value), text) << value;
}

// Labels every so many sweeps that at most ten, and at least five when there are that many
// sweeps, stand along the axis.
TEST(PlotModel, SweepTicksNeverCrowd)
{
    for (int last = 1; last <= 100; ++last) {
        const SweepAxis axis = sweepAxisFor(last);
        EXPECT_LE(last / axis.tickStep, 10) << last;
        EXPECT_GE(last / axis.tickStep, std::min(last, 4)) << last;
    }
    EXPECT_EQ(sweepAxisFor(5).tickStep, 1);
    EXPECT_EQ(sweepAxisFor(30).tickStep, 5);
    EXPECT_EQ(sweepAxisFor(100).tickStep, 10);
}

// However close together the values and the precision are (all equal, or at a power of ten),
// the axis spans at least one decade and holds them all; however far apart, it has at most 12
// labels.
TEST(PlotModel, ChangeAxisHoldsEveryValueWithFewLabels)
{
    for (const double value : {5e-324, 1e-300, 1e-6, 0.001, 0.5, 1.0, 10.0, 3e5, 1e300, DBL_MAX}) {
        const std::vector<LogPoint> changes = {{1, value, Kind::VALUE}, {2, value, Kind::VALUE}};
        for (const std::optional<double> precision :
             {std::optional<double>{}, std::optional{value}}) {
            const LogAxis axis = logAxisFor({changes}, precision);
            EXPECT_GE(axis.highDecade, axis.lowDecade + 1) << value;
            EXPECT_LE(std::pow(10.0, axis.lowDecade), value * (1 + 1e-12)) << value;
            EXPECT_GE(std::pow(10.0, axis.highDecade), value * (1 - 1e-12)) << value;
        }
    }
    const LogAxis widest =
        logAxisFor({{{1, 5e-324, Kind::VALUE}, {2, DBL_MAX, Kind::VALUE}}}, 1e-6);
    EXPECT_LE((widest.highDecade - widest.lowDecade) / widest.labelStep + 1, 12);
}

TEST(PlotModel, LargeSystemsHaveNoValuePanel)
{
    SolvedRun result{{Vector{std::vector<double>(11, 0.0)}, Vector{std::vector<double>(11, 1.0)}},
                     StopReason::CHANGE_MET,
                     {}};
    Matrix A;
    createMatrixRows(A, 11);
    const ConvergencePlot plot = makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, A, Vector{std::vector<double>(11, 0.0)}, result, 2));
    EXPECT_EQ(plot.title,
              "Jacobi, 11 equations: stopped after 1 sweep, change 1 \u2264 precision 2");
    EXPECT_TRUE(plot.values.empty());
    EXPECT_FALSE(plot.valueAxis.has_value());
}

// Linear within the threshold, a decade a unit beyond it, symmetric about 0, and finite for
// every double.
TEST(PlotModel, SymlogPositions)
{
    const SymlogAxis axis{0.5, 5, true, 1};
    EXPECT_EQ(symlogPosition(axis, 0), 0);
    EXPECT_DOUBLE_EQ(symlogPosition(axis, 0.5), std::log10(2.0));
    EXPECT_DOUBLE_EQ(symlogPosition(axis, -5000), -symlogPosition(axis, 5000));
    EXPECT_NEAR(symlogPosition(axis, 5000), 4, 1e-4);
    const SymlogAxis tiny{5e-324, 700, true, 64};
    EXPECT_TRUE(std::isfinite(symlogPosition(tiny, DBL_MAX)));
    EXPECT_LT(symlogPosition(tiny, 1e300), symlogPosition(tiny, DBL_MAX));
}

TEST(PlotModel, ValueAxisCoversEveryFiniteValueInRoundSteps)
{
    const LinearAxis axis = linearAxisFor(-0.3, 1.7);
    EXPECT_DOUBLE_EQ(axis.step, 0.5);
    EXPECT_DOUBLE_EQ(axis.low, -0.5);
    EXPECT_DOUBLE_EQ(axis.high, 2.0);
    for (const auto& [low, high] : {std::pair{4.0, 4.0}, std::pair{-DBL_MAX, DBL_MAX},
                                    std::pair{DBL_MAX, DBL_MAX}, std::pair{5e-324, 5e-324}}) {
        const LinearAxis edge = linearAxisFor(low, high);
        EXPECT_TRUE(std::isfinite(edge.low) && std::isfinite(edge.high) && std::isfinite(edge.step))
            << low << " " << high;
        EXPECT_LE(edge.low, low);
        EXPECT_GE(edge.high, high);
        EXPECT_LT(edge.low, edge.high);
    }
}

// The value axis turns symmetric-logarithmic past a thousandfold span, not at it.
TEST(PlotModel, ValueAxisTurnsLogarithmicOnlyPastAThousandfoldSpan)
{
    const ConvergencePlot atTheSpan = makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, ONE, ZERO, runOf({1, 1000}, std::nullopt), 1e-3));
    EXPECT_TRUE(atTheSpan.valueAxis.has_value());
    EXPECT_FALSE(atTheSpan.symlogAxis.has_value());
    const ConvergencePlot pastIt = makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                    runOf({1, std::nextafter(1000.0, 2000.0)}, std::nullopt), 1e-3));
    EXPECT_FALSE(pastIt.valueAxis.has_value());
    EXPECT_TRUE(pastIt.symlogAxis.has_value());
}

// A run that grows until it overflows says that it diverges, and by how much a sweep, where the
// estimate of its rate could not settle (its products overflow long before its values do).
TEST(ConvergencePlot, ADivergingRunSaysByHowMuchItGrows)
{
    std::vector<double> iterates;
    for (int s = 1; s <= 78; ++s)
        iterates.push_back((s % 2 ? -1 : 1) * std::pow(1e4, s - 1) * 0.5);
    iterates.push_back(inf);
    const ConvergencePlot plot = makeConvergencePlot(recordDense(
        Iteration{Method::JACOBI}, ONE, ZERO, runOf(iterates, StopReason::NOT_FINITE), 1e-6));
    EXPECT_EQ(plot.rateText, "the residual grows \u00d71e4 a sweep: the method diverges on this "
                             "system");
    // Not finite from the first sweep on, nothing tells a rate: no text rather than one that
    // waits for a rate to settle.
    const ConvergencePlot atOnce = makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                    runOf(std::vector<double>(100, inf), StopReason::NOT_FINITE), 1e-6));
    EXPECT_EQ(atOnce.rateText, "");
}

// A slow contraction whose last changes wander up a little: their rate says more than 1, while
// the residual has fallen all along. That is no divergence, and the picture does not call it one.
TEST(ConvergencePlot, ASlowContractionWithAWanderingChangeIsNotCalledDiverging)
{
    std::vector<double> iterates;
    double value = 1;
    for (int s = 1; s <= 200; ++s)
        iterates.push_back(value *= 0.99);
    double change = iterates[198] - iterates[199];
    for (int s = 201; s <= 212; ++s)
        iterates.push_back(value -= change *= 1.003);
    const RunRecord record = recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                                         runOf(iterates, StopReason::SWEEP_LIMIT), 1e-12);
    ASSERT_TRUE(record.rate.has_value());
    EXPECT_GE(*record.rate, 1) << "the rate of the last changes alone";
    EXPECT_LT(record.residuals.back().value, record.residuals[1].value / 7);
    const ConvergencePlot plot = makeConvergencePlot(record);
    EXPECT_EQ(plot.rateText, "the last changes do not shrink (\u00d71.003 a sweep): no estimated "
                             "error");
    EXPECT_EQ(plot.rateText.find("diverge"), std::string::npos);
}

// Growth by less than a hundredfold over the second half of the run, or a residual that is not
// at its largest at the end, is no divergence either; more than a hundredfold is.
TEST(ConvergencePlot, DivergingIsAHundredfoldGrowthOverTheSecondHalf)
{
    const auto textOf = [](double factor, int sweeps, double lastFactor) {
        std::vector<double> iterates;
        double value = 1;
        for (int s = 1; s <= sweeps; ++s)
            iterates.push_back(value *= factor);
        iterates.back() *= lastFactor;
        return makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                                               runOf(iterates, StopReason::SWEEP_LIMIT), 1e-6))
            .rateText;
    };
    // Over 10 sweeps of 20: 1.5^10 = 57.7, 1.6^10 = 110.
    EXPECT_EQ(textOf(1.5, 20, 1).find("diverges"), std::string::npos) << textOf(1.5, 20, 1);
    EXPECT_EQ(textOf(1.6, 20, 1), "the residual grows \u00d71.6 a sweep: the method diverges on "
                                  "this system");
    // The last sweep falls back below the one before: not at its largest at the end.
    EXPECT_EQ(textOf(1.6, 20, 0.5).find("diverges"), std::string::npos);
    // Fewer than 8 finite sweeps give no window of 4.
    EXPECT_EQ(textOf(100, 7, 1).find("diverges"), std::string::npos);
}

// The title names why a run with the tolerances ended. On x = 0 (A = (1), b = (0)) a residual
// norm is the iterate's own magnitude.
TEST(ConvergencePlot, TheTitleNamesTheReason)
{
    const auto titleOf = [](std::vector<double> values, StopReason reason, const StopRule& stop) {
        SolvedRun run{{}, reason, {}};
        for (const double value : values)
            run.history.push_back(Vector{{value}});
        return makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, ONE, ZERO, run, stop))
            .title;
    };
    StopRule norm{1e-6, 100, StopTest::RESIDUAL_NORM};
    norm.tolerances = NormTolerances{0, 1e-6};
    EXPECT_EQ(titleOf({1, 0.5, 1e-7}, StopReason::TOLERANCE_MET, norm),
              "Jacobi, 1 equation: stopped after 2 sweeps, residual norm 1e-7 \u2264 tolerance "
              "1e-6");
    EXPECT_EQ(titleOf({1, 0.5, 0.5}, StopReason::STAGNATED, norm),
              "Jacobi, 1 equation: stagnated after 2 sweeps: the last changed no value, the floor "
              "of the arithmetic, residual norm 0.5 > tolerance 1e-6");
    EXPECT_EQ(titleOf({1, 0.5, 0.5}, StopReason::STAGNATED, StopRule{0, 100, StopTest::ERROR}),
              "Jacobi, 1 equation: stagnated after 2 sweeps: the last changed no value, the floor "
              "of the arithmetic");
    StopRule divergence{1e-6};
    divergence.divergence = 10;
    EXPECT_EQ(titleOf({1, -2, 4, -8, 16}, StopReason::DIVERGING, divergence),
              "Jacobi, 1 equation: diverging after 4 sweeps, residual norm 16 > dtol 10 \u00d7 "
              "the initial 1 (\u00d72 a sweep)");
}

// A logarithmic axis over hundreds of decades is labelled at round decades.
TEST(ConvergencePlot, DecadesAreLabelledAtRoundSteps)
{
    const LogAxis axis = logAxisFor(
        {{{1, 1e-6, LogPoint::Kind::VALUE}, {2, 1e300, LogPoint::Kind::VALUE}}}, std::nullopt);
    EXPECT_EQ(axis.labelStep, 50);
    for (const auto& [low, high] : {std::pair{1e-3, 1e1}, std::pair{1e-20, 1e20},
                                    std::pair{1e-300, 1e300}, std::pair{1e-7, 1e150}}) {
        const int step =
            logAxisFor({{{1, low, LogPoint::Kind::VALUE}, {2, high, LogPoint::Kind::VALUE}}},
                       std::nullopt)
                .labelStep;
        int scale = step;
        while (scale % 10 == 0)
            scale /= 10;
        EXPECT_TRUE(scale == 1 || scale == 2 || scale == 5) << step;
    }
    const std::string svg = drawSvg(makeConvergencePlot(recordDense(
        Iteration{Method::JACOBI}, ONE, ZERO, runOf({1e-6, 1e300}, std::nullopt), 1e-7)));
    EXPECT_NE(svg.find(">300</tspan>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">0</tspan>"), std::string::npos);
    EXPECT_EQ(svg.find(">-7</tspan>"), std::string::npos);
}
} // namespace
