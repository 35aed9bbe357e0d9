#include "run/svg_plot.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>

namespace itersolve {

namespace {

constexpr double WIDTH = 800;
constexpr double HEIGHT = 600;
constexpr double LEFT = 90;
constexpr double RIGHT = 690;
constexpr double EDGE_BAND = 16; // between a panel's edge, where 0 and inf sit, and its decades
// The panels, top and bottom: the change panel alone fills the picture, or shares it with the
// value panel below it.
constexpr double CHANGE_PANEL_TOP = 60;
constexpr double CHANGE_PANEL_ALONE_BOTTOM = 540;
constexpr double CHANGE_PANEL_SHARED_BOTTOM = 320;
constexpr double VALUE_PANEL_TOP = 370;
constexpr double VALUE_PANEL_BOTTOM = 550;
// The rate's text stands this far above the change panel, below the title.
constexpr double RATE_TEXT_ABOVE = 9;
// The legend's entries, one below the other from the panel's top.
constexpr double LEGEND_FIRST = 12;
constexpr double LEGEND_SPACING = 18;

// Colours that stay apart for colour-blind readers (Okabe and Ito), each line also told apart
// by its dashes and its markers, so that greyscale print keeps them apart too.
constexpr std::array COLOURS = {"#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00",
                                "#56B4E9", "#000000", "#882255", "#999933", "#117733"};
constexpr std::array DASHES = {"", "7 3", "2 3", "9 3 2 3"};
enum class Marker { CIRCLE, SQUARE, TRIANGLE, DIAMOND, CROSS, TRIANGLE_DOWN };
constexpr std::array MARKERS = {Marker::CIRCLE, Marker::SQUARE, Marker::TRIANGLE, Marker::DIAMOND,
                                Marker::CROSS};
// Black, on a panel's upper edge for a value that is not finite, on its lower one for a zero
// on the logarithmic axis: each a shape of its own.
constexpr Marker NOT_FINITE_MARKER = Marker::TRIANGLE;
constexpr Marker ZERO_MARKER = Marker::SQUARE;
// On the value panel, in bands beyond the finite values' range: +inf above it, -inf below it,
// nan above it too, each a shape of its own.
constexpr Marker PLUS_INFINITY_MARKER = Marker::TRIANGLE;
constexpr Marker MINUS_INFINITY_MARKER = Marker::TRIANGLE_DOWN;
constexpr Marker NAN_MARKER = Marker::CROSS;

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

// The least multiple of `step` that is at least `from`.
int firstMultiple(int from, int step)
{
    const int below = from / step * step;
    return below >= from ? below : below + step;
}

// Text as SVG's character data: the three characters that would be read as markup escaped.
std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    return out;
}

// A coordinate or a length in the picture, to a tenth of a pixel.
std::string coordinate(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A tick's value to three significant digits, as %g writes it, with the exponent as people
// write it: 1e-6, 2.5e5.
std::string tickLabel(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    std::string label = text;
    const std::size_t e = label.find('e');
    if (e == std::string::npos)
        return label;
    std::string exponent = label.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return label.substr(0, e + 1) + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

double sweepX(const SweepAxis& axis, int sweep)
{
    return LEFT + (RIGHT - LEFT) * sweep / std::max(axis.lastSweep, 1);
}

// Where the power of ten 10^exponent sits, between the bands at the panel's edges.
double exponentY(const LogAxis& axis, const Panel& panel, double exponent)
{
    const double share = (exponent - axis.lowDecade) / (axis.highDecade - axis.lowDecade);
    return panel.bottom - EDGE_BAND - share * (panel.bottom - panel.top - 2 * EDGE_BAND);
}

double logY(const LogAxis& axis, const Panel& panel, const LogPoint& point)
{
    if (point.kind == LogPoint::Kind::ZERO)
        return panel.bottom;
    if (point.kind == LogPoint::Kind::NOT_FINITE)
        return panel.top;
    return exponentY(axis, panel, std::log10(std::fabs(point.value)));
}

double decadeY(const LogAxis& axis, const Panel& panel, int decade)
{
    return exponentY(axis, panel, decade);
}

// Where a finite value sits in the value panel, on its linear or its symmetric logarithmic
// axis; the linear one in halves, which stay finite for any two doubles.
double valueY(const ConvergencePlot& plot, const Panel& panel, double value)
{
    double share = 0;
    if (plot.symlogAxis) {
        const SymlogAxis& axis = *plot.symlogAxis;
        const double low = axis.negative ? -axis.decades : 0;
        share = (symlogPosition(axis, value) - low) / (axis.decades - low);
    } else {
        const LinearAxis& axis = *plot.valueAxis;
        share = (value / 2 - axis.low / 2) / (axis.high / 2 - axis.low / 2);
    }
    return panel.bottom - share * (panel.bottom - panel.top);
}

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
            escaped(content) + "</text>");
    }

    void marker(Marker shape, double x, double y, const std::string& colour)
    {
        const std::string fill = "fill=\"" + colour + "\"";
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
        case Marker::TRIANGLE_DOWN:
            points({{0, 4}, {4, -3}, {-4, -3}});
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
        flush();
    }

    std::string finish() { return text_ + "</svg>\n"; }

  private:
    std::string text_;
};

// Constants, not strings made before main: the program must start where memory is short, and say
// so where it runs out.
constexpr char SMALL[] = "font-size=\"12\"";
constexpr char GRID[] = "stroke=\"#dddddd\" stroke-width=\"1\"";
constexpr char FRAME[] = "fill=\"none\" stroke=\"#555555\" stroke-width=\"1\"";

// The panel's frame, its sweep labels and the title of its vertical axis.
void drawFrameAndSweeps(Svg& svg, const SweepAxis& axis, const Panel& panel,
                        const std::string& title)
{
    svg.add("<rect x=\"" + coordinate(LEFT) + "\" y=\"" + coordinate(panel.top) + "\" width=\"" +
            coordinate(RIGHT - LEFT) + "\" height=\"" + coordinate(panel.bottom - panel.top) +
            "\" " + FRAME + "/>");
    for (int sweep = 0; sweep <= axis.lastSweep; sweep += axis.tickStep) {
        const double x = sweepX(axis, sweep);
        svg.line(x, panel.bottom, x, panel.bottom + 5, "stroke=\"#555555\"");
        svg.text(x, panel.bottom + 18, std::to_string(sweep),
                 std::string(SMALL) + " text-anchor=\"middle\"");
    }
    const double middle = (panel.top + panel.bottom) / 2;
    svg.text(28, middle, title,
             std::string(SMALL) + " text-anchor=\"middle\" transform=\"rotate(-90 28 " +
                 coordinate(middle) + ")\"");
}

bool markersAtEveryPoint(const SweepAxis& axis) { return axis.lastSweep <= 30; }

// Beyond this many sweeps a series is drawn through the extremes of each bucket of sweeps only:
// the picture stays bounded whatever the sweep limit, and no sweep's highest or lowest point is
// lost, nor a value off the axis.
constexpr int MOST_DRAWN_SWEEPS = 1000;

int bucketSize(const SweepAxis& axis)
{
    return std::max(1, (axis.lastSweep + MOST_DRAWN_SWEEPS - 1) / MOST_DRAWN_SWEEPS);
}

// Of a bucket's points, in sweep order: the lowest and the highest of those on the axis, and the
// first of each kind off it. `key` orders the points on the axis; `kind` tells them apart (0 for
// a point on the axis).
template <typename Point, typename Key, typename Kind>
std::vector<Point> extremesByBucket(const std::vector<Point>& points, int size, Key key, Kind kind)
{
    if (size == 1)
        return points;
    std::vector<Point> kept;
    for (std::size_t start = 0; start < points.size();) {
        const int bucket = points[start].sweep / size;
        std::size_t end = start;
        std::size_t low = points.size();
        std::size_t high = points.size();
        std::vector<std::size_t> offAxis;
        for (; end < points.size() && points[end].sweep / size == bucket; ++end) {
            if (kind(points[end]) != 0) {
                const bool seen = std::any_of(offAxis.begin(), offAxis.end(), [&](std::size_t i) {
                    return kind(points[i]) == kind(points[end]);
                });
                if (!seen)
                    offAxis.push_back(end);
                continue;
            }
            if (low == points.size() || key(points[end]) < key(points[low]))
                low = end;
            if (high == points.size() || key(points[end]) > key(points[high]))
                high = end;
        }
        std::vector<std::size_t> chosen = offAxis;
        for (const std::size_t i : {low, high})
            if (i != points.size() && std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                chosen.push_back(i);
        std::sort(chosen.begin(), chosen.end());
        for (const std::size_t i : chosen)
            kept.push_back(points[i]);
        start = end;
    }
    return kept;
}

bool hasMarker(const SweepAxis& axis, int sweep)
{
    return markersAtEveryPoint(axis) || sweep % axis.tickStep == 0;
}

// A series on the logarithmic axis: a line through its values, its markers, and a black
// triangle on the panel's lower edge for a zero or on its upper edge for a value that is not
// finite. Answers which of those two it met.
struct EdgesMet {
    bool zero = false;
    bool notFinite = false;
};

struct SeriesStyle {
    std::string name;
    std::string colour;
    std::string dashes;
    Marker marker;
};

EdgesMet drawLogSeries(Svg& svg, const ConvergencePlot& plot, const Panel& panel,
                       const std::vector<LogPoint>& all, const SeriesStyle& style)
{
    const int size = bucketSize(plot.sweeps);
    const std::vector<LogPoint> series = extremesByBucket(
        all, size, [](const LogPoint& point) { return std::fabs(point.value); },
        [](const LogPoint& point) { return static_cast<int>(point.kind); });
    std::vector<std::optional<std::pair<double, double>>> points;
    EdgesMet met;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const LogPoint& point = series[i];
        // No line across sweeps that have no value.
        if (i > 0 && point.sweep / size > series[i - 1].sweep / size + 1)
            points.emplace_back(std::nullopt);
        const double x = sweepX(plot.sweeps, point.sweep);
        const double y = logY(plot.changeAxis, panel, point);
        if (point.kind == LogPoint::Kind::VALUE) {
            points.emplace_back(std::pair{x, y});
            if (hasMarker(plot.sweeps, point.sweep))
                svg.marker(style.marker, x, y, style.colour);
            continue;
        }
        points.emplace_back(std::nullopt);
        svg.marker(point.kind == LogPoint::Kind::ZERO ? ZERO_MARKER : NOT_FINITE_MARKER, x, y,
                   "#000000");
        met.zero = met.zero || point.kind == LogPoint::Kind::ZERO;
        met.notFinite = met.notFinite || point.kind == LogPoint::Kind::NOT_FINITE;
    }
    svg.series(points, style.colour, style.dashes);
    return met;
}

// Where the legend's entry `entry` (counted from 0) of a panel stands.
double legendY(const Panel& panel, std::size_t entry)
{
    return panel.top + LEGEND_FIRST + LEGEND_SPACING * static_cast<double>(entry);
}

void drawLegendEntry(Svg& svg, double y, const SeriesStyle& style)
{
    svg.line(RIGHT + 14, y, RIGHT + 44, y, lineStyle(style.colour, style.dashes));
    svg.marker(style.marker, RIGHT + 29, y, style.colour);
    svg.text(RIGHT + 50, y + 4, style.name, "font-size=\"10\"");
}

// What a black marker on a panel's edge stands for: a marker without a line, so its text may
// start nearer, where the longest of them still fits in the picture.
void drawEdgeLegend(Svg& svg, double y, Marker marker, const char* meaning)
{
    svg.marker(marker, RIGHT + 29, y, "#000000");
    svg.text(RIGHT + 37, y + 4, meaning, "font-size=\"10\"");
}

// The precision's label goes at the end of the line where the change is farther from it, on
// the side away from the change, so that it does not sit on the curves.
void drawPrecision(Svg& svg, const ConvergencePlot& plot, const Panel& panel)
{
    const double y = logY(plot.changeAxis, panel, {0, *plot.precision, LogPoint::Kind::VALUE});
    svg.line(LEFT, y, RIGHT, y, "stroke=\"#555555\" stroke-width=\"1.2\" stroke-dasharray=\"8 4\"");
    const std::string text = "precision " + readableNumber(*plot.precision);
    const std::string style = std::string(SMALL) + " fill=\"#555555\"";
    if (plot.changes.empty()) {
        svg.text(LEFT + 6, y - 6, text, style);
        return;
    }
    const double firstY = logY(plot.changeAxis, panel, plot.changes.front());
    const double lastY = logY(plot.changeAxis, panel, plot.changes.back());
    const bool atTheLeft = std::fabs(firstY - y) >= std::fabs(lastY - y);
    const double curveY = atTheLeft ? firstY : lastY;
    svg.text(atTheLeft ? LEFT + 6 : RIGHT - 6, curveY > y ? y - 6 : y + 14, text,
             style + (atTheLeft ? "" : " text-anchor=\"end\""));
}

void drawChangePanel(Svg& svg, const ConvergencePlot& plot, const Panel& panel)
{
    const LogAxis& axis = plot.changeAxis;
    for (int decade = firstMultiple(axis.lowDecade, axis.labelStep); decade <= axis.highDecade;
         decade += axis.labelStep) {
        const double y = decadeY(axis, panel, decade);
        svg.line(LEFT, y, RIGHT, y, GRID);
        svg.add("<text x=\"" + coordinate(LEFT - 8) + "\" y=\"" + coordinate(y + 4) + "\" " +
                std::string(SMALL) + " text-anchor=\"end\">10<tspan dy=\"-6\" font-size=\"9\">" +
                std::to_string(decade) + "</tspan></text>");
    }
    drawFrameAndSweeps(svg, plot.sweeps, panel,
                       plot.trueErrors.empty() ? "change, residual, estimated error"
                                               : "change, residual, estimated and true error");
    if (plot.precision)
        drawPrecision(svg, plot, panel);

    const SeriesStyle styles[] = {{"change", COLOURS[0], DASHES[0], Marker::CIRCLE},
                                  {"residual", COLOURS[1], DASHES[1], Marker::SQUARE},
                                  {"est. error", COLOURS[2], DASHES[2], Marker::DIAMOND},
                                  {"true error", COLOURS[3], DASHES[3], Marker::TRIANGLE}};
    const std::vector<LogPoint>* series[] = {&plot.changes, &plot.residuals, &plot.estimatedErrors,
                                             &plot.trueErrors};
    EdgesMet met;
    std::size_t entry = 0;
    for (std::size_t k = 0; k < std::size(series); ++k) {
        const EdgesMet seriesMet = drawLogSeries(svg, plot, panel, *series[k], styles[k]);
        met.zero = met.zero || seriesMet.zero;
        met.notFinite = met.notFinite || seriesMet.notFinite;
        if (!series[k]->empty()) // a series that has no point has no entry
            drawLegendEntry(svg, legendY(panel, entry++), styles[k]);
    }
    if (met.notFinite)
        drawEdgeLegend(svg, legendY(panel, entry++), NOT_FINITE_MARKER, "not finite");
    if (met.zero) {
        svg.text(LEFT - 8, panel.bottom + 4, "0", std::string(SMALL) + " text-anchor=\"end\"");
        drawEdgeLegend(svg, legendY(panel, entry), ZERO_MARKER, "zero");
    }
    // The rate's text in one line above the panel, where no series can pass over it.
    if (!plot.rateText.empty())
        svg.text((LEFT + RIGHT) / 2, panel.top - RATE_TEXT_ABOVE, plot.rateText,
                 "font-size=\"11\" text-anchor=\"middle\" fill=\"#333333\"");
}

// The values labelled on the value panel's axis: the multiples of a linear axis' step, or 0 and
// the powers of ten ±10^j above the threshold, every labelStep-th j, on a symmetric logarithmic
// one. Counted rather than stepped (where a step is lost in the values' rounding, a stepped loop
// would never end), and never beyond the axis' ends, so each is finite.
std::vector<double> valueTicks(const ConvergencePlot& plot)
{
    std::vector<double> ticks;
    if (plot.symlogAxis) {
        const SymlogAxis& axis = *plot.symlogAxis;
        ticks.push_back(0);
        // From the round decade a step above the threshold's on: nearer, a label would crowd the
        // one at 0.
        const int first =
            firstMultiple(static_cast<int>(std::floor(std::log10(axis.threshold))) + axis.labelStep,
                          axis.labelStep);
        for (int k = first; k <= first + axis.decades; k += axis.labelStep) {
            const double tick = std::pow(10.0, k);
            if (!std::isfinite(tick) || symlogPosition(axis, tick) > axis.decades)
                break;
            ticks.push_back(tick);
            if (axis.negative)
                ticks.push_back(-tick);
        }
        return ticks;
    }
    const LinearAxis& axis = *plot.valueAxis;
    const double first = std::ceil(axis.low / axis.step);
    const double last = std::floor(axis.high / axis.step);
    for (double m = first; m <= std::min(last, first + 20); ++m)
        ticks.push_back(m == 0 ? 0 : m * axis.step);
    return ticks;
}

// The kinds of value that the value panel's axis cannot hold, each on an edge of the panel and
// with a black marker and a legend entry of its own.
struct OffTheAxis {
    bool plusInfinity = false;
    bool minusInfinity = false;
    bool nan = false;
};

// +inf and nan in the band above the finite values, -inf in the one below them.
void drawOffTheAxis(Svg& svg, const Panel& panel, double x, double value, OffTheAxis& met)
{
    const double above = panel.top + EDGE_BAND / 2;
    const double below = panel.bottom - EDGE_BAND / 2;
    if (std::isnan(value)) {
        svg.marker(NAN_MARKER, x, above, "#000000");
        met.nan = true;
    } else if (value > 0) {
        svg.marker(PLUS_INFINITY_MARKER, x, above, "#000000");
        met.plusInfinity = true;
    } else {
        svg.marker(MINUS_INFINITY_MARKER, x, below, "#000000");
        met.minusInfinity = true;
    }
}

void drawOffTheAxisLegend(Svg& svg, const Panel& panel, std::size_t entry, const OffTheAxis& met)
{
    if (met.plusInfinity)
        drawEdgeLegend(svg, legendY(panel, entry++), PLUS_INFINITY_MARKER, "+\u221e");
    if (met.minusInfinity)
        drawEdgeLegend(svg, legendY(panel, entry++), MINUS_INFINITY_MARKER, "\u2212\u221e");
    if (met.nan)
        drawEdgeLegend(svg, legendY(panel, entry), NAN_MARKER, "not a number");
}

bool anyNotFinite(const std::vector<std::vector<double>>& values)
{
    return std::any_of(values.begin(), values.end(), [](const std::vector<double>& unknown) {
        return std::any_of(unknown.begin(), unknown.end(),
                           [](double value) { return !std::isfinite(value); });
    });
}

bool hasValueAxis(const ConvergencePlot& plot) { return plot.valueAxis || plot.symlogAxis; }

struct SweepValue {
    int sweep;
    double value;
};

// An unknown's values as drawn: every sweep's, or the extremes of each bucket of sweeps.
std::vector<SweepValue> drawnValues(const ConvergencePlot& plot, const std::vector<double>& values)
{
    std::vector<SweepValue> all;
    all.reserve(values.size());
    for (std::size_t sweep = 0; sweep < values.size(); ++sweep)
        all.push_back({static_cast<int>(sweep), values[sweep]});
    return extremesByBucket(
        all, bucketSize(plot.sweeps), [](const SweepValue& point) { return point.value; },
        [](const SweepValue& point) {
            return std::isnan(point.value)   ? 1
                   : std::isinf(point.value) ? point.value > 0 ? 2 : 3
                                             : 0;
        });
}

void drawValuePanel(Svg& svg, const ConvergencePlot& plot, const Panel& panel)
{
    // Values that are not finite get bands of their own at the panel's edges, so that none of
    // their markers stands where a number would.
    const Panel finite =
        anyNotFinite(plot.values) ? Panel{panel.top + EDGE_BAND, panel.bottom - EDGE_BAND} : panel;
    if (hasValueAxis(plot))
        for (const double tick : valueTicks(plot)) {
            const double y = valueY(plot, finite, tick);
            svg.line(LEFT, y, RIGHT, y, GRID);
            svg.text(LEFT - 8, y + 4, tickLabel(tick), std::string(SMALL) + " text-anchor=\"end\"");
        }
    else
        svg.text((LEFT + RIGHT) / 2, (panel.top + panel.bottom) / 2, "no value is finite",
                 std::string(SMALL) + " text-anchor=\"middle\" fill=\"#555555\"");
    drawFrameAndSweeps(svg, plot.sweeps, panel, "value");

    OffTheAxis met;
    for (std::size_t k = 0; k < plot.values.size(); ++k) {
        const std::string colour = COLOURS[k % COLOURS.size()];
        const Marker marker = MARKERS[k % MARKERS.size()];
        const std::string dashes = DASHES[k % DASHES.size()];
        std::vector<std::optional<std::pair<double, double>>> points;
        for (const auto& [sweep, value] : drawnValues(plot, plot.values[k])) {
            const double x = sweepX(plot.sweeps, sweep);
            if (!std::isfinite(value)) {
                points.emplace_back(std::nullopt);
                drawOffTheAxis(svg, panel, x, value, met);
                continue;
            }
            const double y = valueY(plot, finite, value);
            points.emplace_back(std::pair{x, y});
            if (hasMarker(plot.sweeps, sweep))
                svg.marker(marker, x, y, colour);
        }
        svg.series(points, colour, dashes);
        drawLegendEntry(svg, legendY(panel, k),
                        {"x" + std::to_string(k + 1), colour, dashes, marker});
    }
    drawOffTheAxisLegend(svg, panel, plot.values.size(), met);
}

} // namespace

std::string drawSvg(const ConvergencePlot& plot)
{
    Svg svg;
    svg.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    svg.add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(WIDTH) +
            "\" height=\"" + coordinate(HEIGHT) + "\" viewBox=\"0 0 " + coordinate(WIDTH) + " " +
            coordinate(HEIGHT) + "\" font-family=\"sans-serif\">");
    svg.add("<metadata>run " + plot.run + "</metadata>");
    svg.add("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
    svg.text(WIDTH / 2, 32, plot.title, "font-size=\"13\" text-anchor=\"middle\" fill=\"#000000\"");
    const bool withValues = !plot.values.empty();
    const Panel changes{CHANGE_PANEL_TOP,
                        withValues ? CHANGE_PANEL_SHARED_BOTTOM : CHANGE_PANEL_ALONE_BOTTOM};
    drawChangePanel(svg, plot, changes);
    if (withValues)
        drawValuePanel(svg, plot, {VALUE_PANEL_TOP, VALUE_PANEL_BOTTOM});
    svg.text((LEFT + RIGHT) / 2, HEIGHT - 12, "sweep",
             std::string(SMALL) + " text-anchor=\"middle\"");
    return svg.finish();
}

} // namespace itersolve
