/*
 * Predicts the sweep at which Chebyshev's semi-iteration first changes by no more than the
 * precision. The interval gives sigma, sigma the rate per step, and logarithms of the rate and of
 * the first change give the count. Results past the horizon are cut to it and flagged.
 */
#include "analysis/chebyshev_forecast.h"

#include "analysis/portable_math.h"

#include <cmath>

namespace itersolve {

namespace {

double sigmaOf(const EigenvalueInterval& spectrum)
{
    const double a = spectrum.symmetric ? -spectrum.highest : spectrum.lowest;
    return (spectrum.highest - a) / ((2 - a) - spectrum.highest);
}

} // namespace

double chebyshevRate(const EigenvalueInterval& spectrum)
{
    const double sigma = sigmaOf(spectrum);
    return sigma / (1 + std::sqrt(1 - sigma * sigma));
}

std::optional<SweepForecast> chebyshevSweeps(const EigenvalueInterval& spectrum, double firstChange,
                                             double precision, long long horizon)
{
    if (!(precision > 0) || !std::isfinite(firstChange))
        return std::nullopt;
    if (firstChange <= precision)
        return SweepForecast{1};
    const double rate = chebyshevRate(spectrum);
    if (rate == 0)
        return SweepForecast{2};
    // T_m(1 / sigma) = ((1 / r)^m + r^m) / 2 >= (1 / r)^m / 2: the m-th step after the first
    // has a change within the precision once (1 / r)^m >= 2 * firstChange / precision.
    const double needed =
        (portableLog(2) + portableLog(firstChange) - portableLog(precision)) / -portableLog(rate);
    // The 1 is the first step itself. Rate 0.5, first change 1 and precision 1e-6 need ln(2e6) /
    // ln 2, about 20.9, so 22 steps.
    const double steps = 1 + std::ceil(needed);
    if (!(steps <= static_cast<double>(horizon)))
        return SweepForecast{horizon, true};
    return SweepForecast{static_cast<long long>(steps)};
}

} // namespace itersolve
