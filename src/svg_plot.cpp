/*
 * Turns a ConvergencePlot into the text of an SVG picture. Small mapping functions turn sweeps,
 * changes and values into pixels; an Svg collects the elements as text in the order they are
 * added, which is also the order in which they are painted. The panel of changes, on a logarithmic
 * scale, is drawn for every plot, the panel of values only when the plot has a value axis. Both
 * take their horizontal positions from the same sweep axis, so a sweep stands at the same x in the
 * two.
 */
#include "svg_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr double WIDTH = 800;
constexpr double HEIGHT = 600;
constexpr double LEFT = 90;
constexpr double RIGHT = 690;
constexpr double EDGE_BAND = 16; // between a panel's edge, where 0 and inf sit, and its decades

// Colours that stay apart for colour-blind readers (Okabe and Ito), each line also told apart
// by its dashes and its markers, so that greyscale print keeps them apart too.
constexpr std::array COLOURS = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                "#E69F00", "#56B4E9", "#000000"};
constexpr std::array DASHES = {"", "7 3", "2 3", "9 3 2 3"};
enum class Marker { CIRCLE, SQUARE, TRIANGLE, DIAMOND, CROSS };
constexpr std::array MARKERS = {Marker::CIRCLE, Marker::SQUARE, Marker::TRIANGLE, Marker::DIAMOND,
                                Marker::CROSS};

// How a series' line is drawn, in the panel and in the legend.
std::string lineStyle(const std::string& colour, const std::string& dashes)
{
    std::string style = "stroke=\"" + colour + "\" stroke-width=\"1.8\"";
    if (!dashes.empty())
        style += " stroke-dasharray=\"" + dashes + "\"";
    return style;
}

struct Panel {
    double top;
    double bottom;
};

// A coordinate or a length in the picture, to a tenth of a pixel.
std::string coordinate(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string label(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

double sweepX(const SweepAxis& axis, int sweep)
{
    // Starting from a double keeps the division out of integers: sweep 5 of 20 lands at 90 + 600 *
    // 5 / 20 = 240. A plot that ends at sweep 0 divides by 1 and lands on LEFT.
    return LEFT + (RIGHT - LEFT) * sweep / std::max(axis.lastSweep, 1);
}

double changeY(const LogAxis& axis, const Panel& panel, const ChangePoint& point)
{
    // Zero and values that are not finite have no place on a logarithmic scale, so they are
    // settled before log10 is taken and sit on the panel's edges.
    if (point.kind == ChangePoint::Kind::ZERO)
        return panel.bottom;
    if (point.kind == ChangePoint::Kind::NOT_FINITE)
        return panel.top;
    // The share is 0 at the lowest decade and 1 at the highest, which must differ. In a panel from
    // 60 to 320 with decades -6 to 0, a change of 0.001 has the share 0.5 and lands at 320 - 16 -
    // 0.5 * 228 = 190.
    const double share =
        (std::log10(point.change) - axis.lowDecade) / (axis.highDecade - axis.lowDecade);
    return panel.bottom - EDGE_BAND - share * (panel.bottom - panel.top - 2 * EDGE_BAND);
}

double decadeY(const LogAxis& axis, const Panel& panel, int decade)
{
    // Going through changeY keeps the grid lines on the very scale of the points; the sweep number
    // 0 plays no part in the height.
    return changeY(axis, panel, {0, std::pow(10.0, decade), ChangePoint::Kind::VALUE});
}

double valueY(const LinearAxis& axis, const Panel& panel, double value)
{
    // SVG's y grows downwards, so a value is measured up from the bottom: axis.low lands on
    // panel.bottom and axis.high on panel.top. The two must differ, or the division has no finite
    // result.
    return panel.bottom - (value - axis.low) / (axis.high - axis.low) * (panel.bottom - panel.top);
}

// Collects the picture element by element. The opening svg tag has to be added by the user of the
// class, since finish supplies only the closing one.
class Svg {
  public:
    void add(const std::string& element) { text_ += element + "\n"; }

    void line(double x1, double y1, double x2, double y2, const std::string& style)
    {
        add("<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" +
            coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\" " + style + "/>");
    }

    void text(double x, double y, const std::string& content, const std::string& style)
    {
        add("<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" " + style + ">" +
            content + "</text>");
    }

    void marker(Marker shape, double x, double y, const std::string& colour)
    {
        const std::string fill = "fill=\"" + colour + "\"";
        // Corners are offsets from the marker's centre. With y growing downwards, a negative dy
        // lies above it, so the triangle points up.
        const auto points = [&](std::initializer_list<std::pair<double, double>> corners) {
            std::string list;
            for (const auto& [dx, dy] : corners)
                list += coordinate(x + dx) + "," + coordinate(y + dy) + " ";
            add("<polygon points=\"" + list + "\" " + fill + "/>");
        };
        switch (shape) {
        case Marker::CIRCLE:
            add("<circle cx=\"" + coordinate(x) + "\" cy=\"" + coordinate(y) + "\" r=\"3.5\" " +
                fill + "/>");
            break;
        case Marker::SQUARE:
            points({{-3, -3}, {3, -3}, {3, 3}, {-3, 3}});
            break;
        case Marker::TRIANGLE:
            points({{0, -4}, {4, 3}, {-4, 3}});
            break;
        case Marker::DIAMOND:
            points({{0, -4.5}, {4.5, 0}, {0, 4.5}, {-4.5, 0}});
            break;
        case Marker::CROSS:
            line(x - 3.5, y - 3.5, x + 3.5, y + 3.5,
                 "stroke=\"" + colour + "\" stroke-width=\"2\"");
            line(x - 3.5, y + 3.5, x + 3.5, y - 3.5,
                 "stroke=\"" + colour + "\" stroke-width=\"2\"");
            break;
        }
    }

    // A line through the points, broken where a point is missing.
    void series(const std::vector<std::optional<std::pair<double, double>>>& points,
                const std::string& colour, const std::string& dashes)
    {
        std::string run;
        int count = 0;
        // Ends the current run. A single point gives no polyline, as there is nothing to join it
        // to: for the points A, B, missing, C only A to B is drawn.
        const auto flush = [&] {
            if (count > 1)
                add("<polyline points=\"" + run + "\" fill=\"none\" " + lineStyle(colour, dashes) +
                    "/>");
            run.clear();
            count = 0;
        };
        for (const auto& point : points) {
            if (!point) {
                flush();
                continue;
            }
            run += coordinate(point->first) + "," + coordinate(point->second) + " ";
            ++count;
        }
        // The last run has no missing point behind it to end it.
        flush();
    }

    std::string finish() { return text_ + "</svg>\n"; }

  private:
    std::string text_;
};

const std::string SMALL = "font-size=\"12\"";
const std::string GRID = "stroke=\"#dddddd\" stroke-width=\"1\"";
const std::string FRAME = "fill=\"none\" stroke=\"#555555\" stroke-width=\"1\"";

// The panel's frame, its sweep labels and the title of its vertical axis.
void drawFrameAndSweeps(Svg& svg, const SweepAxis& axis, const Panel& panel,
                        const std::string& title)
{
    svg.add("<rect x=\"" + coordinate(LEFT) + "\" y=\"" + coordinate(panel.top) + "\" width=\"" +
            coordinate(RIGHT - LEFT) + "\" height=\"" + coordinate(panel.bottom - panel.top) +
            "\" " + FRAME + "/>");
    // The tickStep must be above 0 for the loop to advance; the last sweep gets a label only when
    // it is a multiple of the step.
    for (int sweep = 0; sweep <= axis.lastSweep; sweep += axis.tickStep) {
        const double x = sweepX(axis, sweep);
        svg.line(x, panel.bottom, x, panel.bottom + 5, "stroke=\"#555555\"");
        svg.text(x, panel.bottom + 18, std::to_string(sweep), SMALL + " text-anchor=\"middle\"");
    }
    const double middle = (panel.top + panel.bottom) / 2;
    svg.text(28, middle, title,
             SMALL + " text-anchor=\"middle\" transform=\"rotate(-90 28 " + coordinate(middle) +
                 ")\"");
}

bool markersAtEveryPoint(const SweepAxis& axis) { return axis.lastSweep <= 30; }

bool hasMarker(const SweepAxis& axis, int sweep)
{
    // With 100 sweeps and a tickStep of 20, markers appear at 0, 20, 40 and so on, in line with
    // the sweep labels.
    return markersAtEveryPoint(axis) || sweep % axis.tickStep == 0;
}

void drawChangePanel(Svg& svg, const ConvergencePlot& plot, const Panel& panel)
{
    const LogAxis& axis = plot.changeAxis;
    for (int decade = axis.lowDecade; decade <= axis.highDecade; ++decade) {
        const double y = decadeY(axis, panel, decade);
        svg.line(LEFT, y, RIGHT, y, GRID);
        svg.add("<text x=\"" + coordinate(LEFT - 8) + "\" y=\"" + coordinate(y + 4) + "\" " +
                SMALL + " text-anchor=\"end\">10<tspan dy=\"-6\" font-size=\"9\">" +
                std::to_string(decade) + "</tspan></text>");
    }
    drawFrameAndSweeps(svg, plot.sweeps, panel, "largest change in the sweep");

    if (plot.precision) {
        // The precision shares the scale of the changes, so points below this line are changes
        // smaller than it. It must be above 0 for log10.
        const double y = changeY(axis, panel, {0, *plot.precision, ChangePoint::Kind::VALUE});
        svg.line(LEFT, y, RIGHT, y,
                 "stroke=\"#D55E00\" stroke-width=\"1.5\" stroke-dasharray=\"8 4\"");
        svg.text(LEFT + 6, y - 6, "precision " + label(*plot.precision),
                 SMALL + " fill=\"#D55E00\"");
    }

    std::vector<std::optional<std::pair<double, double>>> points;
    bool zeroMet = false;
    bool notFiniteMet = false;
    for (const ChangePoint& point : plot.changes) {
        const double x = sweepX(plot.sweeps, point.sweep);
        const double y = changeY(axis, panel, point);
        if (point.kind == ChangePoint::Kind::VALUE) {
            points.emplace_back(std::pair{x, y});
            if (hasMarker(plot.sweeps, point.sweep))
                svg.marker(Marker::CIRCLE, x, y, COLOURS[0]);
            continue;
        }
        // The gap breaks the line here: a point on the edge is outside the scale, and a line drawn
        // to it would suggest a value. The black triangle marks the sweep instead.
        points.emplace_back(std::nullopt);
        svg.marker(Marker::TRIANGLE, x, y, "#000000");
        zeroMet = zeroMet || point.kind == ChangePoint::Kind::ZERO;
        notFiniteMet = notFiniteMet || point.kind == ChangePoint::Kind::NOT_FINITE;
    }
    svg.series(points, COLOURS[0], DASHES[0]);
    if (zeroMet)
        svg.text(LEFT - 8, panel.bottom + 4, "0", SMALL + " text-anchor=\"end\"");
    if (notFiniteMet)
        svg.text(LEFT - 8, panel.top + 4, "inf", SMALL + " text-anchor=\"end\"");
}

void drawValuePanel(Svg& svg, const ConvergencePlot& plot, const Panel& panel)
{
    const LinearAxis& axis = *plot.valueAxis;
    // Counted, not stepped: where the step is lost in the values' rounding, a stepped loop
    // would never end.
    const double ticks = std::round((axis.high - axis.low) / axis.step);
    // Ticks from 0 to 1 by 0.2 round to 5, which gives six lines. A step of 0 makes the quotient
    // infinite or NaN and draws none, and the cap stops at 21 lines.
    for (int k = 0; std::isfinite(ticks) && k <= std::min(ticks, 20.0); ++k) {
        const double tick = axis.low + k * axis.step;
        const double y = valueY(axis, panel, tick);
        svg.line(LEFT, y, RIGHT, y, GRID);
        // Rounding can leave a tick meant as zero slightly off: -0.3 + 3 * 0.1 gives about
        // 5.6e-17, which would be the label instead of 0.
        svg.text(LEFT - 8, y + 4, label(std::abs(tick) < axis.step * 1e-9 ? 0 : tick),
                 SMALL + " text-anchor=\"end\"");
    }
    drawFrameAndSweeps(svg, plot.sweeps, panel, "value");

    for (std::size_t k = 0; k < plot.values.size(); ++k) {
        // The lists have 7, 5 and 4 entries, so colour, marker and dashes together repeat only
        // after 140 values: the eighth value takes the first colour again, but the third marker
        // and the fourth dashes.
        const std::string colour = COLOURS[k % COLOURS.size()];
        const Marker marker = MARKERS[k % MARKERS.size()];
        const std::string dashes = DASHES[k % DASHES.size()];
        std::vector<std::optional<std::pair<double, double>>> points;
        for (std::size_t sweep = 0; sweep < plot.values[k].size(); ++sweep) {
            const double value = plot.values[k][sweep];
            if (!std::isfinite(value)) {
                // An empty place, rather than none, breaks the line at this sweep instead of
                // joining its neighbours.
                points.emplace_back(std::nullopt);
                continue;
            }
            const double x = sweepX(plot.sweeps, static_cast<int>(sweep));
            const double y = valueY(axis, panel, value);
            points.emplace_back(std::pair{x, y});
            if (hasMarker(plot.sweeps, static_cast<int>(sweep)))
                svg.marker(marker, x, y, colour);
        }
        svg.series(points, colour, dashes);
        const double legendY = panel.top + 12 + 18 * static_cast<double>(k);
        svg.line(RIGHT + 14, legendY, RIGHT + 44, legendY, lineStyle(colour, dashes));
        svg.marker(marker, RIGHT + 29, legendY, colour);
        svg.text(RIGHT + 52, legendY + 4, "x" + std::to_string(k + 1), SMALL);
    }
}

} // namespace

std::string drawSvg(const ConvergencePlot& plot)
{
    Svg svg;
    svg.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    svg.add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(WIDTH) +
            "\" height=\"" + coordinate(HEIGHT) + "\" viewBox=\"0 0 " + coordinate(WIDTH) + " " +
            coordinate(HEIGHT) + "\" font-family=\"sans-serif\">");
    svg.add("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
    svg.text(WIDTH / 2, 32, plot.title, "font-size=\"18\" text-anchor=\"middle\" fill=\"#000000\"");
    const bool withValues = plot.valueAxis.has_value();
    // Without values the panel of changes reaches down to 540; with them it ends at 320, which
    // leaves 50 pixels for its sweep labels before the value panel at 370.
    const Panel changes{60, withValues ? 320.0 : 540.0};
    drawChangePanel(svg, plot, changes);
    if (withValues)
        drawValuePanel(svg, plot, {370, 550});
    svg.text((LEFT + RIGHT) / 2, HEIGHT - 12, "sweep", SMALL + " text-anchor=\"middle\"");
    return svg.finish();
}
