#include "run/progress_line.h"

#include "platform/coarse_clock.h"
#include "run/convergence_plot.h"
#include "solver/residual_norm.h"

#include <algorithm>
#include <cmath>

namespace itersolve {

namespace {

// In milliseconds: a run shorter than a second shows nothing; a longer one, a few lines a second.
constexpr std::int64_t FIRST_SHOWN_AFTER = 1000;
constexpr std::int64_t SHOWN_EVERY = 250;
// The clock is read every so many sweeps: twice as many while its readings come closer than the
// first of these, half as many while they are farther apart than the second, so that a run of
// tiny sweeps reads it a few hundred times a second at most.
constexpr std::int64_t CLOSEST_READINGS = 8;
constexpr std::int64_t FARTHEST_READINGS = 64;
constexpr int LONGEST_STRIDE = 1 << 20;

std::string rateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", rate);
    return text;
}

} // namespace

ProgressLine::ProgressLine(std::FILE* err, const SystemOperator& A, const Vector& b,
                           const StopRule& stop)
    : err(err), A(A), b(b), stop(stop), nextShow(coarseMilliseconds() + FIRST_SHOWN_AFTER),
      lastCheck(coarseMilliseconds())
{
}

void ProgressLine::iterateDone(int sweep, const Vector& iterate, double change)
{
    if (failed || --sweepsToCheck > 0)
        return;
    const bool due = clockSays();
    if (from && !due)
        return;
    const Measure now = measured(sweep, iterate, change);
    if (from)
        write(lineOf(now));
    from = now;
}

// Whether the line is due, the clock read at its stride.
bool ProgressLine::clockSays()
{
    const std::int64_t now = coarseMilliseconds();
    const std::int64_t since = now - lastCheck;
    lastCheck = now;
    if (since < CLOSEST_READINGS && stride < LONGEST_STRIDE)
        stride *= 2;
    else if (since > FARTHEST_READINGS && stride > 1)
        stride /= 2;
    sweepsToCheck = stride;
    if (now < nextShow)
        return false;
    nextShow = now + SHOWN_EVERY;
    return true;
}

// The residual tests' quantities are formed only for the line, a few times a second.
ProgressLine::Measure ProgressLine::measured(int sweep, const Vector& iterate, double change) const
{
    switch (stop.test) {
    case StopTest::RESIDUAL:
        return {sweep, A.largestResidual(b, iterate)};
    case StopTest::RESIDUAL_NORM:
        return {sweep, residualNorm(A, b, iterate)};
    default:
        return {sweep, change};
    }
}

// "sweep 1200 of 100000: change 3.1e-5, ×0.9981 a sweep, about 4567 sweeps left"
std::string ProgressLine::lineOf(const Measure& now) const
{
    std::string text = "sweep " + std::to_string(now.sweep) + " of " +
                       std::to_string(stop.maxSweeps) + ": " +
                       (stop.test == StopTest::RESIDUAL        ? "residual "
                        : stop.test == StopTest::RESIDUAL_NORM ? "residual norm "
                                                               : "change ") +
                       readableNumber(now.value);
    const int sweeps = now.sweep - from->sweep;
    if (sweeps <= 0 || !(from->value > 0) || !(now.value > 0) || !std::isfinite(from->value) ||
        !std::isfinite(now.value))
        return text;
    const double rate = std::exp(std::log(now.value / from->value) / sweeps);
    text += ", \u00d7" + rateText(rate) + " a sweep";
    if (!(rate < 1))
        return text + ", not shrinking";
    // The error test's quantity is the error the changes' shrinking suggests.
    const double tested = stop.test == StopTest::ERROR ? now.value * rate / (1 - rate) : now.value;
    const double e = stop.precision;
    if (!(e > 0) || !std::isfinite(e) || !(tested > e))
        return text;
    const double more = std::ceil(std::log(e / tested) / std::log(rate));
    if (!std::isfinite(more) || more > 1e9)
        return text;
    const auto left = static_cast<long long>(more);
    return text + ", about " + std::to_string(left) +
           (left > stop.maxSweeps - now.sweep ? " sweeps, past the limit" : " sweeps left");
}

void ProgressLine::write(const std::string& text)
{
    std::string line = "\r" + text;
    if (text.size() < shownWidth)
        line.append(shownWidth - text.size(), ' ');
    shownWidth = std::max(shownWidth, text.size());
    failed = std::fputs(line.c_str(), err) == EOF || std::fflush(err) != 0;
}

void ProgressLine::erase()
{
    if (shownWidth == 0 || failed)
        return;
    const std::string blank = "\r" + std::string(shownWidth, ' ') + "\r";
    failed = std::fputs(blank.c_str(), err) == EOF || std::fflush(err) != 0;
    shownWidth = 0;
}

} // namespace itersolve
