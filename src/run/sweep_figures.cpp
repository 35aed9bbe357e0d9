/*
 * Turns iterates into a sweep's recorded figures, keeping zeros and non-finite values
 * distinguishable; nothing is kept between calls.
 */
#include "run/sweep_figures.h"

#include "operators/sweep_terms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace itersolve {

LogPoint logPoint(int sweep, double value)
{
    // Negative zero counts as ZERO too, while nan equals nothing and falls through to NOT_FINITE.
    const LogPoint::Kind kind = value == 0              ? LogPoint::Kind::ZERO
                                : !std::isfinite(value) ? LogPoint::Kind::NOT_FINITE
                                                        : LogPoint::Kind::VALUE;
    return {sweep, value, kind};
}

double recordedChange(const Vector& prev, const Vector& cur)
{
    // An entry infinite with the same sign in both iterates gives inf - inf, hence nan.
    for (std::size_t k = 0; k < cur.data.size(); ++k)
        if (std::isnan(cur.data[k] - prev.data[k]))
            return std::numeric_limits<double>::quiet_NaN();
    return largestChange(prev, cur);
}

double distanceFromOnes(const Vector& x)
{
    double largest = 0;
    for (const double value : x.data) {
        const double distance = std::fabs(value - 1);
        // Leaves at once, since std::max(largest, nan) would return largest and lose the nan.
        if (!std::isfinite(distance))
            return distance;
        largest = std::max(largest, distance);
    }
    return largest;
}

void appendValues(std::vector<std::vector<double>>& values, const Vector& x)
{
    // Sizes the outer list on the first call; with the same length later, it leaves earlier values
    // alone.
    values.resize(x.data.size());
    for (std::size_t k = 0; k < x.data.size(); ++k)
        values[k].push_back(x.data[k]);
}

} // namespace itersolve
