// The picture as SVG: never a nan or an infinity in its numbers, its texts escaped, the values
// off the axis on its edges with markers and legend entries of their own, and a long run drawn
// with bounded points.
#include "run/svg_plot.h"

#include "run/convergence_plot.h"
#include "support/kept_run.h"
#include "support/plot_runs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace itersolve;
using namespace itersolve::detail;
using namespace itersolve::plot_runs;

namespace {

using plot_runs::inf;
using plot_runs::nan;

// Whatever the run, the picture holds no coordinate or word that is not finite.
TEST(SvgPlot, NeverWritesNanOrInf)
{
    const std::vector<std::pair<std::vector<double>, std::optional<StopReason>>> runs = {
        {{1e308, -1e308, 1.7e308}, StopReason::NOT_FINITE},
        {{-DBL_MAX, DBL_MAX}, StopReason::SWEEP_LIMIT},
        {{nan, inf, -inf}, StopReason::NOT_FINITE},
        {{5e-324, 5e-324}, std::nullopt},
        {{1, 1e308, -1.7e308}, StopReason::SWEEP_LIMIT},
        {{5e-324, -DBL_MAX, DBL_MAX}, StopReason::SWEEP_LIMIT},
        {{3}, std::nullopt},
    };
    for (const auto& [iterates, failure] : runs) {
        const std::string svg = drawSvg(makeConvergencePlot(
            recordDense(Iteration{Method::JACOBI}, ONE, ZERO, runOf(iterates, failure), 1e-3)));
        std::string lower = svg;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* word : {"nan", "inf"}) {
            const std::size_t at = lower.find(word);
            EXPECT_EQ(at, std::string::npos)
                << svg.substr(at == std::string::npos || at < 300 ? 0 : at - 300, 400);
        }
    }
}

// The picture's texts are character data: markup in them would break the file.
TEST(SvgPlot, EscapesMarkupInItsTexts)
{
    ConvergencePlot plot = makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, ONE, ZERO, runOf({3}, std::nullopt), 1e-3));
    plot.title = "a <b> & c";
    const std::string svg = drawSvg(plot);
    EXPECT_NE(svg.find(">a &lt;b&gt; &amp; c</text>"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
}

// The first corner's y of every black polygon with `corners` corners: the markers of values off
// the logarithmic axis (triangles for values that are not finite, squares for zeros).
std::vector<double> blackMarkerTops(const std::string& svg, std::size_t corners)
{
    std::vector<double> tops;
    for (std::size_t at = svg.find("<polygon points=\""); at != std::string::npos;
         at = svg.find("<polygon points=\"", at + 1)) {
        const std::string element = svg.substr(at, svg.find("/>", at) - at);
        const std::string points = element.substr(16, element.find('"', 17) - 16);
        if (element.find("fill=\"#000000\"") == std::string::npos ||
            static_cast<std::size_t>(std::count(points.begin(), points.end(), ',')) != corners)
            continue;
        tops.push_back(std::stod(element.substr(element.find(',') + 1)));
    }
    return tops;
}

bool holds(const std::vector<double>& values, double value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A change that is not finite, a nan one included, sits on the change panel's upper edge (its
// top at 60: a triangle reaching 4 above it), a zero change on its lower edge (320 with the
// value panel below it: a square reaching 3 above it), each with a legend entry of its own. (The
// guess's residual is 0 in these runs: |0 - 1 × 0|.)
TEST(SvgPlot, NotFiniteChangesOnTheUpperEdgeZerosOnTheLower)
{
    for (const double notFinite : {inf, nan}) {
        const std::string svg = drawSvg(
            makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                                            runOf({4, notFinite}, StopReason::NOT_FINITE), 1)));
        EXPECT_TRUE(holds(blackMarkerTops(svg, 3), 56.0)) << svg;
        EXPECT_NE(svg.find(">not finite</text>"), std::string::npos);
    }
    const std::string zero = drawSvg(makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, ONE, ZERO, runOf({2, 2}, std::nullopt), 0)));
    EXPECT_TRUE(holds(blackMarkerTops(zero, 4), 317.0)) << zero;
    EXPECT_FALSE(holds(blackMarkerTops(zero, 3), 56.0)) << zero;
    EXPECT_NE(zero.find(">zero</text>"), std::string::npos);
    EXPECT_EQ(zero.find(">not finite</text>"), std::string::npos);
}

// On a symmetric logarithmic value axis every label but 0 is a power of ten, whatever the smallest
// magnitude that sets the linear part (here 6, which made 6e3, 6e7, ... before).
TEST(SvgPlot, SymmetricLogarithmicLabelsArePowersOfTen)
{
    const std::string svg = drawSvg(makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                    runOf({6, -6e3, 6e7, -6e11, 6e15}, StopReason::SWEEP_LIMIT), 1e-6)));
    int labels = 0;
    const std::string anchor = "text-anchor=\"end\">";
    for (std::size_t at = svg.find(anchor); at != std::string::npos;
         at = svg.find(anchor, at + 1)) {
        const std::size_t from = at + anchor.size();
        const std::string label = svg.substr(from, svg.find('<', from) - from);
        if (label.empty() || label == "0" || label.starts_with("precision"))
            continue; // the change panel's decades are "10" with a raised exponent
        const std::string magnitude = label[0] == '-' ? label.substr(1) : label;
        const bool powerOfTen = magnitude == "10" || magnitude == "100" || magnitude == "1" ||
                                (magnitude.starts_with("1e") && magnitude.size() > 2);
        EXPECT_TRUE(powerOfTen) << label;
        ++labels;
    }
    EXPECT_GT(labels, 3);
}

// On the value panel (370 to 550) +inf and nan sit in a band above the finite values and -inf in
// one below them, each with a marker and a legend entry of its own.
TEST(SvgPlot, InfinitiesOnTheValuePanelsEdgesNanApart)
{
    const std::string svg = drawSvg(
        makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                                        runOf({inf, -inf, nan}, StopReason::NOT_FINITE), 1e-3)));
    // In bands of their own beyond the finite values (the panel from 370 to 550): +inf and nan
    // above, an upward triangle at 378 reaching 4 above it, -inf below, a downward one at 542.
    EXPECT_TRUE(holds(blackMarkerTops(svg, 3), 374.0)) << svg;
    EXPECT_TRUE(holds(blackMarkerTops(svg, 3), 546.0)) << svg;
    EXPECT_NE(svg.find(">+\u221e</text>"), std::string::npos);
    EXPECT_NE(svg.find(">\u2212\u221e</text>"), std::string::npos);
    EXPECT_NE(svg.find(">not a number</text>"), std::string::npos);
}

// A value panel without one finite value says so, where an empty frame would mislead.
TEST(SvgPlot, AValuePanelWithoutFiniteValuesSaysSo)
{
    SolvedRun result;
    result.history = {Vector{{nan}}, Vector{{nan}}};
    result.reason = StopReason::NOT_FINITE;
    const std::string svg = drawSvg(
        makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, ONE, ZERO, result, 1e-3)));
    EXPECT_NE(svg.find(">no value is finite</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">value</text>"), std::string::npos) << "the panel is drawn";
}

// What the rate means stands above the change panel (its top at 60), where no series can pass
// over it.
TEST(SvgPlot, TheRatesTextStandsAboveThePanel)
{
    std::vector<double> iterates;
    for (int s = 1; s <= 30; ++s)
        iterates.push_back(1 - std::pow(0.5, s));
    const std::string svg = drawSvg(makeConvergencePlot(
        recordDense(Iteration{Method::JACOBI}, ONE, ZERO, runOf(iterates, std::nullopt), 1e-9)));
    const std::size_t text = svg.find(">change shrinks \u00d70.500 a sweep");
    ASSERT_NE(text, std::string::npos) << svg;
    const std::size_t y = svg.rfind(" y=\"", text);
    EXPECT_LT(std::stod(svg.substr(y + 4)), 60.0);
}

// The legend names only what is drawn, and the estimate's line breaks where sweeps have none.
TEST(SvgPlot, TheEstimatesLineAndLegendOnlyWhereThereIsOne)
{
    const std::string none = drawSvg(makeConvergencePlot(recordDense(
        Iteration{Method::JACOBI}, ONE, ZERO, runOf({4, nan}, StopReason::NOT_FINITE), 1e-3)));
    EXPECT_EQ(none.find(">est. error</text>"), std::string::npos) << none;
    ConvergencePlot gaps = makeConvergencePlot(recordDense(
        Iteration{Method::JACOBI}, ONE, ZERO, runOf({1, 2, 3, 4, 5, 6}, std::nullopt), 1e-3));
    gaps.estimatedErrors = {{2, 1e-1, LogPoint::Kind::VALUE},
                            {3, 1e-2, LogPoint::Kind::VALUE},
                            {5, 1e-3, LogPoint::Kind::VALUE},
                            {6, 1e-4, LogPoint::Kind::VALUE}};
    const std::string svg = drawSvg(gaps);
    EXPECT_NE(svg.find(">est. error</text>"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
         at = svg.find("<polyline", at + 1))
        lines += svg.substr(at, svg.find("/>", at) - at).find("#009E73") != std::string::npos;
    EXPECT_EQ(lines, 2u) << "sweeps 2-3 and 5-6, nothing across sweep 4";
}

// The legend's texts for the values off the axis fit in the picture (800 wide), at 10 px a
// letter at most 6 wide.
TEST(SvgPlot, TheLegendOfValuesOffTheAxisFitsThePicture)
{
    const std::string svg = drawSvg(
        makeConvergencePlot(recordDense(Iteration{Method::JACOBI}, ONE, ZERO,
                                        runOf({inf, -inf, nan}, StopReason::NOT_FINITE), 1e-3)));
    const std::size_t end = svg.find(">not a number</text>");
    ASSERT_NE(end, std::string::npos);
    const std::size_t start = svg.rfind("<text x=\"", end);
    const double x = std::stod(svg.substr(start + 9));
    EXPECT_LE(x + 6 * std::string("not a number").size(), 800.0) << svg.substr(start, 80);
}

// However many sweeps, the picture draws a bounded number of points: each series through the
// extremes of buckets of sweeps, so that a sweep's spike is still drawn.
TEST(SvgPlot, ALongRunDrawsBoundedPointsAndKeepsItsExtremes)
{
    std::vector<double> iterates;
    double value = 0;
    for (int s = 1; s <= 50'000; ++s) {
        value += (s == 31'337 ? 1.0 : 1e-3) * (s % 2 ? 1 : -1);
        iterates.push_back(value);
    }
    const ConvergencePlot plot = makeConvergencePlot(recordDense(
        Iteration{Method::JACOBI}, ONE, ZERO, runOf(iterates, StopReason::SWEEP_LIMIT), 1e-9));
    const std::string svg = drawSvg(plot);
    EXPECT_LT(svg.size(), 400'000u);
    std::size_t largestPoints = 0;
    for (std::size_t at = svg.find("<polyline points=\""); at != std::string::npos;
         at = svg.find("<polyline points=\"", at + 1)) {
        const std::string points = svg.substr(at, svg.find('"', at + 18) - at);
        largestPoints =
            std::max<std::size_t>(largestPoints, std::count(points.begin(), points.end(), ','));
    }
    EXPECT_LE(largestPoints, 2 * 1000u + 2);
    // The spike's change, 1, stands highest on the change panel.
    double highest = 1e9;
    for (std::size_t at = svg.find("#0072B2"); at != std::string::npos;
         at = svg.find("#0072B2", at + 1)) {
        const std::size_t start = svg.rfind("<polyline points=\"", at);
        if (start == std::string::npos || svg.find("/>", start) < at)
            continue;
        const std::string points = svg.substr(start + 18, svg.find('"', start + 18) - start - 18);
        for (std::size_t p = points.find(','); p != std::string::npos; p = points.find(',', p + 1))
            highest = std::min(highest, std::stod(points.substr(p + 1)));
        break;
    }
    const double spikeY = 60 + 16 +
                          (plot.changeAxis.highDecade - std::log10(1.0)) /
                              (plot.changeAxis.highDecade - plot.changeAxis.lowDecade) *
                              (320 - 60 - 32);
    EXPECT_NEAR(highest, spikeY, 0.06);
}

} // namespace
