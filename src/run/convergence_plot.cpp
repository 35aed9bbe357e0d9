#include "run/convergence_plot.h"

#include "run/run_identifier.h"
#include "solver/residual_norm.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace itersolve {

namespace {

// The step between labelled decades: 1, 2 or 5 times a power of ten, the least that is at least
// `rough`, so that the labels fall on round decades.
int roundStep(int rough)
{
    // Tries 1, 2, 5, 10, 20, 50 and so on in rising order, so the first hit is the least: 7 gives
    // 10 and 12 gives 20.
    for (int scale = 1;; scale *= 10)
        for (const int multiple : {1, 2, 5})
            if (multiple * scale >= rough)
                return multiple * scale;
}

// About this many labels fit along an axis without touching.
constexpr int MAX_SWEEP_LABELS = 10;
constexpr int MAX_VALUE_LABELS = 6;
constexpr int MAX_DECADE_LABELS = 11;

std::string plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A relaxation factor as the user would write it: up to four significant digits, 1.56 or 1.5.
std::string readableFactor(double factor)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", factor);
    return text;
}

// A residual that has grown by this factor over the second half of a run, and is at its
// largest there at the end, tells a diverging method: the rate of a few changes can say more
// than 1 where the residual still falls, as a slow contraction's changes wander.
constexpr double DIVERGING_GROWTH = 100;
constexpr std::size_t LEAST_WINDOW = 4;

// The residual's growth a sweep over the second half of its finite values (sweep 1 on), where
// that is a diverging method's.
std::optional<double> divergingGrowth(const std::vector<LogPoint>& residuals)
{
    std::vector<double> finite;
    for (std::size_t s = 1; s < residuals.size(); ++s) {
        if (residuals[s].kind == LogPoint::Kind::NOT_FINITE)
            break;
        finite.push_back(residuals[s].value);
    }
    const std::size_t window = finite.size() / 2;
    if (window < LEAST_WINDOW)
        return std::nullopt;
    const double start = finite[finite.size() - 1 - window];
    const double last = finite.back();
    if (!(start > 0) || !(last > DIVERGING_GROWTH * start) ||
        *std::max_element(finite.end() - static_cast<std::ptrdiff_t>(window), finite.end()) > last)
        return std::nullopt;
    return growthPerSweep(start, last, static_cast<int>(window));
}

std::string rateText(const RunRecord& run)
{
    const std::optional<double> rate = run.rate;
    if (!hasResult(run.reason, run.stop.test)) {
        if (const std::optional<double> growth = divergingGrowth(run.residuals))
            return "the residual grows \u00d7" + readableNumber(*growth) +
                   " a sweep: the method diverges on this system";
        // Nothing finite to judge a rate by, or no sweep at all (a breakdown at the first).
        if (!rate &&
            (run.changes.empty() || run.changes.front().kind == LogPoint::Kind::NOT_FINITE))
            return "";
    }
    // A method of no fixed iteration has no rate to settle: its record has no estimates.
    if (!rate)
        return run.changes.size() >= 2 && namesOf(run.iteration.method).traits.linearIteration
                   ? "rate not settled yet"
                   : "";
    char shrinking[32];
    std::snprintf(shrinking, sizeof shrinking, "%.3f", *rate);
    // The rate of the last changes alone, whose wandering a slow contraction shows too.
    if (*rate >= 1)
        return std::string("the last changes do not shrink (\u00d7") + shrinking +
               " a sweep): no estimated error";
    std::string text = std::string("change shrinks \u00d7") + shrinking + " a sweep";
    if (const std::optional<double> error = lastEstimatedError(run))
        text += "; estimated error " + readableNumber(*error);
    const double last = run.changes.back().value;
    const double e = run.stop.precision;
    if (run.stop.test == StopTest::CHANGE && run.reason == StopReason::SWEEP_LIMIT && e > 0 &&
        std::isfinite(e) && *rate > 0 && last > e) {
        const double more = std::ceil(std::log(e / last) / std::log(*rate));
        if (std::isfinite(more) && more < 1e9)
            text += "; at that rate about " + std::to_string(static_cast<long long>(more)) +
                    " more sweeps would have met the precision";
    }
    return text;
}

// The quantity that the stop rule's test compared with the precision at the last sweep; under
// the error test, a sweep that changed nothing has no error left to estimate.
double stoppingValue(const RunRecord& run, std::optional<double> error)
{
    switch (run.stop.test) {
    case StopTest::CHANGE:
        break;
    case StopTest::RESIDUAL:
        return run.residuals.back().value;
    case StopTest::ERROR:
        return error.value_or(0);
    case StopTest::RESIDUAL_NORM:
        return *run.residualNorm;
    }
    return run.changes.back().value;
}

std::string titleOf(const RunRecord& run)
{
    const double e = run.stop.precision;
    const int sweeps = run.sweeps;
    std::string title = std::string(namesOf(run.iteration.method).title);
    const auto withParameters = [&](Method method) {
        for (const MethodParameter& parameter : namesOf(method).parameters)
            title += " (" + std::string(parameter.symbol) + " = " +
                     readableFactor(run.iteration.*parameter.value) +
                     (run.iteration.parametersBest ? ", the best" : "") + ")";
    };
    withParameters(run.iteration.method);
    if (const std::optional<Method> preconditioner = run.iteration.preconditioner) {
        title += ", preconditioned by " + std::string(namesOf(*preconditioner).title);
        withParameters(*preconditioner);
    }
    if (namesOf(run.iteration.method).traits.acceleratesSplitting) {
        const EigenvalueInterval& spectrum = run.iteration.spectrum;
        title += " over " + std::string(namesOf(run.iteration.over).title);
        withParameters(run.iteration.over);
        title += ", eigenvalues in [" +
                 readableFactor(spectrum.symmetric ? -spectrum.highest : spectrum.lowest) + ", " +
                 readableFactor(spectrum.highest) + "]";
    }
    title += ", " + plural(run.equations, "equation", "equations") + ": ";
    if (run.reason == StopReason::SWEEP_LIMIT)
        return title + "no result within " + plural(sweeps, "sweep", "sweeps");
    if (run.reason == StopReason::BREAKDOWN)
        return title + "the method broke down after " + plural(sweeps, "sweep", "sweeps");
    if (run.reason == StopReason::SOLVED)
        return title + "solved by a factorisation, residual norm " +
               readableNumber(*run.residualNorm);
    if (run.reason == StopReason::NOT_FINITE)
        return title + "sweep " + std::to_string(run.firstNotFiniteSweep) +
               " gave a value that is not finite";
    if (run.reason == StopReason::DIVERGING)
        return title + "diverging after " + plural(sweeps, "sweep", "sweeps") + ", residual norm " +
               readableNumber(*run.residualNorm) + " > dtol " +
               readableNumber(*run.stop.divergence) + " \u00d7 the initial " +
               readableNumber(*run.firstResidualNorm) + " (\u00d7" +
               readableNumber(growthPerSweep(*run.firstResidualNorm, *run.residualNorm, sweeps)) +
               " a sweep)";
    const bool normTest = run.stop.test == StopTest::RESIDUAL_NORM;
    const std::string bound = normTest ? "tolerance" : "precision";
    if (run.reason == StopReason::STAGNATED)
        return title + "stagnated after " + plural(sweeps, "sweep", "sweeps") +
               ": the last changed no value, the floor of the arithmetic" +
               (normTest ? ", residual norm " + readableNumber(*run.residualNorm) + " > " + bound +
                               " " + readableNumber(e)
                         : std::string());
    const std::optional<double> error = lastEstimatedError(run);
    title += "stopped after " + plural(sweeps, "sweep", "sweeps") + ", " +
             std::string(namesOf(run.stop.test).quantity) + " " +
             readableNumber(stoppingValue(run, error)) +
             (std::isnan(e) ? ", " + bound + " not a number"
                            : " \u2264 " + bound + " " + readableNumber(e));
    if (error && run.stop.test != StopTest::ERROR)
        title += ", estimated error " + readableNumber(*error);
    return title;
}

// A symmetric logarithmic axis past this ratio of the largest magnitude to the smallest one.
constexpr double SYMLOG_SPAN = 1e3;

// Sets one of the two value axes, or neither when no value is finite.
void chooseValueAxis(ConvergencePlot& plot)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    double smallest = low; // of the magnitudes that are not zero
    double largest = 0;
    for (const std::vector<double>& unknown : plot.values)
        for (double value : unknown)
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
                if (value != 0)
                    smallest = std::min(smallest, std::fabs(value));
                largest = std::max(largest, std::fabs(value));
            }
    if (low > high)
        return; // nothing finite to show
    // With magnitudes from 0.5 to 400 the limit is 500 and the axis is linear; from 0.001 to 400
    // it is symmetric logarithmic. All zeros leave `smallest` infinite and also give a linear
    // axis.
    if (largest <= SYMLOG_SPAN * smallest || smallest == std::numeric_limits<double>::infinity()) {
        plot.valueAxis = detail::linearAxisFor(low, high);
        return;
    }
    // The decades and label step are provisional; symlogPosition reads only the threshold, so the
    // axis can already be used to work them out.
    SymlogAxis axis{smallest, 1, low < 0, 1};
    // For threshold 0.001 and largest 400, log10(1 + 400000) = 5.6 gives 6 decades. With negative
    // values that makes 12 labels, more than 11, so the step becomes 2.
    axis.decades = std::max(1, static_cast<int>(std::ceil(symlogPosition(axis, largest))));
    const int labels = axis.decades * (axis.negative ? 2 : 1);
    axis.labelStep = roundStep((labels + MAX_DECADE_LABELS - 1) / MAX_DECADE_LABELS);
    plot.symlogAxis = axis;
}

} // namespace

double symlogPosition(const SymlogAxis& axis, double value)
{
    // A value of 0 lies at 0, 9 thresholds at 1, and -99 thresholds at -2.
    const double ratio = std::fabs(value) / axis.threshold;
    // Beyond this, 1 + ratio is ratio; and ratio itself may overflow.
    const double magnitude = ratio < 1e300
                                 ? std::log10(1 + ratio)
                                 : std::log10(std::fabs(value)) - std::log10(axis.threshold);
    return value < 0 ? -magnitude : magnitude;
}

std::string readableNumber(double value)
{
    if (value == 0)
        return "0";
    // Must come before the formatting: the text of inf or nan has no exponent, and the searches
    // for 'e' below would find nothing.
    if (!std::isfinite(value))
        return "not finite";
    char text[40];
    std::snprintf(text, sizeof text, "%.1e", value);
    const std::string mantissa(text, std::strchr(text, 'e'));
    // Read from the rounded text, so a carry counts: 9.96 becomes 1.0e+01 and is then written as
    // 10, and 999.6 becomes 1e3.
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    if (exponent >= -1 && exponent <= 2) { // 0.63, 2.5, 150; trailing zeros dropped
        std::snprintf(text, sizeof text, "%.*f", std::max(0, 1 - exponent), value);
        std::string fixed = text;
        // Zeros are dropped only after a decimal point; otherwise 150 would turn into 15. 0.10
        // becomes 0.1, and 2.0 becomes 2 once its point is removed too.
        if (fixed.find('.') != std::string::npos) {
            fixed.erase(fixed.find_last_not_of('0') + 1);
            if (fixed.back() == '.')
                fixed.pop_back();
        }
        return fixed;
    }
    const std::string digits =
        mantissa.ends_with(".0") ? mantissa.substr(0, mantissa.size() - 2) : mantissa;
    return digits + "e" + std::to_string(exponent);
}

namespace detail {

SweepAxis sweepAxisFor(int lastSweep)
{
    // The division rounds down: 109 sweeps take step 10, with labels 0 to 100. From 1100 on no
    // listed step fits, and roundStep(110) gives 200.
    for (int step : {1, 2, 5, 10, 20, 25, 50, 100})
        if (lastSweep / step <= MAX_SWEEP_LABELS)
            return {lastSweep, step};
    return {lastSweep, roundStep((lastSweep + MAX_SWEEP_LABELS - 1) / MAX_SWEEP_LABELS)};
}

LogAxis logAxisFor(const std::vector<std::vector<LogPoint>>& series,
                   std::optional<double> precision)
{
    double low = std::numeric_limits<double>::infinity();
    double high = 0;
    auto include = [&](double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    // Zeros and values that are not finite have no place on a logarithmic axis and do not widen
    // it.
    for (const std::vector<LogPoint>& points : series)
        for (const LogPoint& point : points)
            if (point.kind == LogPoint::Kind::VALUE)
                include(std::fabs(point.value));
    // Must be positive and finite for the logarithms below; makeConvergencePlot passes no other.
    if (precision)
        include(*precision);
    if (high == 0)
        return {-1, 0, 1};
    const int lowDecade = static_cast<int>(std::floor(std::log10(low)));
    // The axis spans at least one decade even when all values are the same power of ten: a lone 1
    // gives decades 0 to 1.
    const int highDecade = std::max(static_cast<int>(std::ceil(std::log10(high))), lowDecade + 1);
    const int labelStep = (highDecade - lowDecade + MAX_DECADE_LABELS - 1) / MAX_DECADE_LABELS;
    return {lowDecade, highDecade, roundStep(labelStep)};
}

// Worked in halves where a whole could overflow, so that every double gives finite bounds.
LinearAxis linearAxisFor(double low, double high)
{
    if (high / 2 - low / 2 <= std::abs(high / 2) * 1e-12) { // one value only: a range around it
        // The margin is half the value, so 4 alone gives 2 to 6, and 0 alone gives -1 to 1. The
        // floor of 1e-300 keeps the range from collapsing for tiny values.
        const double margin = low == 0 ? 1 : std::max(std::abs(low) * 0.5, 1e-300);
        low = std::max(low - margin, -DBL_MAX);
        high = std::min(high + margin, DBL_MAX);
    }
    // A fifth of the range, as 6 labels bound 5 intervals. From 0.3 to 9.7 this is 1.88, so the
    // step is 2 and the axis runs from 0 to 10.
    const double rough = (high / 2 - low / 2) / (MAX_VALUE_LABELS - 1) * 2;
    const double magnitude = std::pow(10, std::floor(std::log10(rough)));
    // Stands when even 5 times the magnitude is too small: a rough step of 0.8 has magnitude 0.1
    // and takes step 1.
    double step = std::min(10 * magnitude, DBL_MAX);
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * magnitude >= rough) {
            step = factor * magnitude;
            break;
        }
    // Rounding outward to multiples of the step can pass the largest double, so both ends are
    // clamped.
    return {std::max(std::floor(low / step) * step, -DBL_MAX),
            std::min(std::ceil(high / step) * step, DBL_MAX), step};
}

} // namespace detail

ConvergencePlot makeConvergencePlot(const RunRecord& run)
{
    ConvergencePlot plot;
    plot.changes = run.changes;
    plot.residuals = run.residuals;
    plot.estimatedErrors = run.estimatedErrors;
    plot.trueErrors = run.trueErrors;
    // The residual norm's tolerance bounds a quantity that the picture does not draw.
    if (run.stop.precision > 0 && std::isfinite(run.stop.precision) &&
        run.stop.test != StopTest::RESIDUAL_NORM)
        plot.precision = run.stop.precision;
    plot.run = runIdentifier(run);
    plot.title = titleOf(run);
    plot.rateText = rateText(run);
    plot.sweeps = detail::sweepAxisFor(run.sweeps);
    plot.changeAxis = detail::logAxisFor(
        {plot.changes, plot.residuals, plot.estimatedErrors, plot.trueErrors}, plot.precision);
    if (!run.values.empty()) {
        plot.values = run.values;
        chooseValueAxis(plot);
    }
    return plot;
}

} // namespace itersolve
