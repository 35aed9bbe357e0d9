/*
 * Turns the history of a run into the numbers of a picture: title, points, axis ranges and tick
 * steps. Entry s of the history is the iterate after sweep s, with the initial guess at 0, so the
 * history must not be empty and the sweep count is one less than its size. makeConvergencePlot
 * gathers the changes and the precision first, because the logarithmic axis is fitted to both, and
 * likewise the unknowns' values before their axis.
 */
#include "convergence_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// About this many labels fit along an axis without touching.
constexpr int MAX_SWEEP_LABELS = 10;
constexpr int MAX_VALUE_LABELS = 6;

std::string methodName(Method method)
{
    return method == GAUSS_SEIDEL ? "Gauss\u2013Seidel" : "Jacobi";
}

std::string plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Starts at sweep 1, past the initial guess. When every iterate is finite, it answers the last
// sweep.
int firstNotFiniteSweep(const History& history)
{
    for (std::size_t s = 1; s < history.size(); ++s)
        for (double value : history[s].data)
            if (!std::isfinite(value))
                return static_cast<int>(s);
    return static_cast<int>(history.size()) - 1;
}

std::string outcome(const SolveResult& result)
{
    const int sweeps = static_cast<int>(result.history.size()) - 1;
    if (!result.failure)
        return "converged after " + plural(sweeps, "sweep", "sweeps");
    if (*result.failure == SolveFailure::NO_CONVERGENCE)
        return "no convergence within " + plural(sweeps, "sweep", "sweeps");
    return "a value that is not a finite number at sweep " +
           std::to_string(firstNotFiniteSweep(result.history));
}

ChangePoint changePoint(int sweep, double change)
{
    // Zero and non-finite changes have no place on a logarithmic axis, so they are marked here and
    // logAxisFor passes over them.
    const ChangePoint::Kind kind = change == 0              ? ChangePoint::Kind::ZERO
                                   : !std::isfinite(change) ? ChangePoint::Kind::NOT_FINITE
                                                            : ChangePoint::Kind::VALUE;
    return {sweep, change, kind};
}

std::vector<std::vector<double>> valuesPerUnknown(const History& history)
{
    // The size of the initial guess stands for all iterates; the result is indexed by unknown
    // first, then by sweep.
    const int n = history.front().n();
    std::vector<std::vector<double>> values(n);
    for (const Vector& iterate : history)
        for (int k = 0; k < n; ++k)
            values[k].push_back(iterate.data[k]);
    return values;
}

std::optional<LinearAxis> valueAxisFor(const std::vector<std::vector<double>>& values)
{
    // The range starts inverted, so low > high after the loop means that no finite value was met.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const std::vector<double>& unknown : values)
        for (double value : unknown)
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
    if (low > high)
        return std::nullopt; // nothing finite to show
    return linearAxisFor(low, high);
}

} // namespace

SweepAxis sweepAxisFor(int lastSweep)
{
    // The division drops the remainder: for 25 sweeps, step 2 gives 12 and is refused, step 5
    // gives 5 and is taken.
    for (int step : {1, 2, 5, 10, 20, 25, 50, 100})
        if (lastSweep / step <= MAX_SWEEP_LABELS)
            return {lastSweep, step};
    // Beyond the list, the step is a multiple of 100: 2500 sweeps give 2500 / 10 / 100 + 1 = 3, so
    // a label every 300.
    return {lastSweep, (lastSweep / MAX_SWEEP_LABELS / 100 + 1) * 100};
}

LogAxis logAxisFor(const std::vector<ChangePoint>& changes, std::optional<double> precision)
{
    double low = std::numeric_limits<double>::infinity();
    double high = 0;
    auto include = [&](double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    for (const ChangePoint& point : changes)
        if (point.kind == ChangePoint::Kind::VALUE)
            include(point.change);
    if (precision)
        include(*precision);
    // high is still 0 when there was neither a positive change nor a precision; log10 could not be
    // taken then, so the axis runs from 0.1 to 1.
    if (high == 0)
        return {-1, 0};
    const int lowDecade = static_cast<int>(std::floor(std::log10(low)));
    const int highDecade = static_cast<int>(std::ceil(std::log10(high)));
    // Values from 0.003 to 20 give the decades -3 to 2. A lone 0.01 gives -2 for both ends, and
    // the added decade keeps the axis from having no length.
    return {lowDecade, std::max(highDecade, lowDecade + 1)};
}

LinearAxis linearAxisFor(double low, double high)
{
    if (high - low <= std::abs(high) * 1e-12) { // one value only: a range around it
        // A constant 4 becomes the range 2 to 6; a constant 0 has no size to take half of and
        // becomes -1 to 1.
        const double margin = low == 0 ? 1 : std::abs(low) * 0.5;
        low -= margin;
        high += margin;
    }
    const double rough = (high - low) / (MAX_VALUE_LABELS - 1);
    const double magnitude = std::pow(10, std::floor(std::log10(rough)));
    // Used when 1, 2 and 5 are all too small: the range 2 to 6 has rough 0.8 and magnitude 0.1, so
    // the step is 1.
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * magnitude >= rough) {
            step = factor * magnitude;
            break;
        }
    // Rounds outwards to multiples of the step, so 0.3 to 9.7 with step 2 becomes 0 to 10.
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

ConvergencePlot makeConvergencePlot(Method method, const SolveResult& result, double e)
{
    const History& history = result.history;
    ConvergencePlot plot;
    const int n = history.front().n();
    plot.title =
        methodName(method) + ", " + plural(n, "equation", "equations") + ": " + outcome(result);
    for (std::size_t s = 1; s < history.size(); ++s)
        plot.changes.push_back(
            changePoint(static_cast<int>(s), largestChange(history[s - 1], history[s])));
    // A NaN fails e > 0, so it leaves the precision unset, as zero and infinity do.
    if (e > 0 && std::isfinite(e))
        plot.precision = e;
    plot.sweeps = sweepAxisFor(static_cast<int>(history.size()) - 1);
    plot.changeAxis = logAxisFor(plot.changes, plot.precision);
    if (n <= MAX_VALUE_PANEL_SIZE) {
        plot.values = valuesPerUnknown(history);
        plot.valueAxis = valueAxisFor(plot.values);
    }
    return plot;
}
