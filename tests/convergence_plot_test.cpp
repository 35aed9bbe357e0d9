#include "convergence_plot.h"
#include "support/case_names.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using case_names::PrintTo;

using Kind = ChangePoint::Kind;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A run of a one-unknown system whose iterates are `values` after the guess 0.
SolveResult runOf(const std::vector<double>& values, std::optional<SolveFailure> failure)
{
    SolveResult result{{Vector{{0.0}}}, failure};
    for (double value : values)
        result.history.push_back(Vector{{value}});
    return result;
}

struct PlotCase {
    const char* name;
    Method method;
    std::vector<double> iterates;
    std::optional<SolveFailure> failure;
    double e;
    std::string title;
    std::vector<Kind> kinds;
    std::vector<double> changes; // of the VALUE points, in order
    bool precisionDrawn;
    LogAxis axis;
};

class PlotModel : public testing::TestWithParam<PlotCase> {};

TEST_P(PlotModel, PointsAxesAndTitle)
{
    const PlotCase& c = GetParam();
    const ConvergencePlot plot = makeConvergencePlot(c.method, runOf(c.iterates, c.failure), c.e);
    EXPECT_EQ(plot.title, c.title);
    ASSERT_EQ(plot.changes.size(), c.kinds.size());
    std::vector<double> changes;
    for (std::size_t s = 0; s < plot.changes.size(); ++s) {
        EXPECT_EQ(plot.changes[s].sweep, static_cast<int>(s) + 1);
        EXPECT_EQ(plot.changes[s].kind, c.kinds[s]) << "sweep " << s + 1;
        if (plot.changes[s].kind == Kind::VALUE)
            changes.push_back(plot.changes[s].change);
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(plot.precision.has_value(), c.precisionDrawn);
    EXPECT_EQ(plot.changeAxis.lowDecade, c.axis.lowDecade);
    EXPECT_EQ(plot.changeAxis.highDecade, c.axis.highDecade);
    ASSERT_EQ(plot.values.size(), 1u) << "one line for the one unknown";
    EXPECT_EQ(plot.values[0].size(), c.iterates.size() + 1) << "from the guess on";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PlotModel,
    testing::Values(PlotCase{"Converging",
                             GAUSS_SEIDEL,
                             {0.5, 0.52, 0.5205},
                             std::nullopt,
                             0.001,
                             "Gauss\u2013Seidel, 1 equation: converged after 3 sweeps",
                             {Kind::VALUE, Kind::VALUE, Kind::VALUE},
                             {0.5, 0.52 - 0.5, 0.5205 - 0.52},
                             true,
                             {-4, 0}},
                    PlotCase{"ToTheLimit",
                             JACOBI,
                             {10, 300},
                             SolveFailure::NO_CONVERGENCE,
                             1e-6,
                             "Jacobi, 1 equation: no convergence within 2 sweeps",
                             {Kind::VALUE, Kind::VALUE},
                             {10, 290},
                             true,
                             {-6, 3}},
                    PlotCase{"ZeroChange",
                             JACOBI,
                             {2, 2},
                             std::nullopt,
                             0,
                             "Jacobi, 1 equation: converged after 2 sweeps",
                             {Kind::VALUE, Kind::ZERO},
                             {2},
                             false,
                             {0, 1}},
                    PlotCase{"NanChangeCountsAsNone",
                             JACOBI,
                             {nan},
                             SolveFailure::NOT_FINITE,
                             0.1,
                             "Jacobi, 1 equation: a value that is not a finite number at sweep 1",
                             {Kind::ZERO},
                             {},
                             true,
                             {-1, 0}},
                    PlotCase{"InfiniteChange",
                             JACOBI,
                             {4, inf, inf},
                             SolveFailure::NOT_FINITE,
                             1,
                             "Jacobi, 1 equation: a value that is not a finite number at sweep 2",
                             {Kind::VALUE, Kind::NOT_FINITE, Kind::ZERO},
                             {4},
                             true,
                             {0, 1}},
                    PlotCase{"NanPrecision",
                             JACOBI,
                             {0.25},
                             std::nullopt,
                             nan,
                             "Jacobi, 1 equation: converged after 1 sweep",
                             {Kind::VALUE},
                             {0.25},
                             false,
                             {-1, 0}},
                    PlotCase{"NegativePrecision",
                             GAUSS_SEIDEL,
                             {3, 3.5},
                             SolveFailure::NO_CONVERGENCE,
                             -1,
                             "Gauss\u2013Seidel, 1 equation: no convergence within 2 sweeps",
                             {Kind::VALUE, Kind::VALUE},
                             {3, 0.5},
                             false,
                             {-1, 1}}),
    case_names::byName);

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

// However close together the changes and the precision are (all equal, or at a power of ten),
// the axis spans at least one decade and holds them all.
TEST(PlotModel, ChangeAxisIsAtLeastOneDecadeTall)
{
    for (const double value : {1e-300, 1e-6, 0.001, 0.5, 1.0, 10.0, 3e5, 1e300}) {
        const std::vector<ChangePoint> changes = {{1, value, Kind::VALUE}, {2, value, Kind::VALUE}};
        for (const std::optional<double> precision :
             {std::optional<double>{}, std::optional{value}}) {
            const LogAxis axis = logAxisFor(changes, precision);
            EXPECT_GE(axis.highDecade, axis.lowDecade + 1) << value;
            EXPECT_LE(std::pow(10.0, axis.lowDecade), value * (1 + 1e-12)) << value;
            EXPECT_GE(std::pow(10.0, axis.highDecade), value * (1 - 1e-12)) << value;
        }
    }
}

TEST(PlotModel, LargeSystemsHaveNoValuePanel)
{
    SolveResult result{{Vector{std::vector<double>(11, 0.0)}, Vector{std::vector<double>(11, 1.0)}},
                       std::nullopt};
    const ConvergencePlot plot = makeConvergencePlot(JACOBI, result, 2);
    EXPECT_EQ(plot.title, "Jacobi, 11 equations: converged after 1 sweep");
    EXPECT_TRUE(plot.values.empty());
    EXPECT_FALSE(plot.valueAxis.has_value());
}

TEST(PlotModel, ValueAxisCoversEveryFiniteValueInRoundSteps)
{
    const LinearAxis axis = linearAxisFor(-0.3, 1.7);
    EXPECT_DOUBLE_EQ(axis.step, 0.5);
    EXPECT_DOUBLE_EQ(axis.low, -0.5);
    EXPECT_DOUBLE_EQ(axis.high, 2.0);
    const LinearAxis single = linearAxisFor(4, 4);
    EXPECT_LT(single.low, 4);
    EXPECT_GT(single.high, 4);
}

} // namespace
