#include "analysis/portable_math.h"

#include <cmath>
#include <limits>

namespace itersolve {

namespace {

constexpr double LN2 = 0.6931471805599453094;
constexpr double LN10 = 2.3025850929940456840;
constexpr double SQRT_HALF = 0.7071067811865475244;
// Terms of the series of atanh below: s^2 <= 0.0295, so the 13th is under 1e-19 of the sum.
constexpr int SERIES_TERMS = 13;

} // namespace

double portableLog(double x)
{
    if (x == 0)
        return -std::numeric_limits<double>::infinity();
    int exponent = 0;
    double mantissa = std::frexp(x, &exponent); // exact, in [0.5, 1)
    if (mantissa < SQRT_HALF) {
        mantissa *= 2;
        --exponent;
    }
    // ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...), with s = (m - 1)/(m + 1), |s| <= 0.172;
    // summed from the smallest term up.
    const double s = (mantissa - 1) / (mantissa + 1);
    const double square = s * s;
    double terms[SERIES_TERMS];
    double power = s;
    for (int k = 0; k < SERIES_TERMS; ++k) {
        terms[k] = power / (2 * k + 1);
        power *= square;
    }
    double sum = 0;
    for (int k = SERIES_TERMS - 1; k >= 0; --k)
        sum += terms[k];
    return 2 * sum + exponent * LN2;
}

double digitsPerSweep(double radius) { return -portableLog(radius) / LN10; }

double modulus(std::complex<double> z)
{
    const double a = std::fabs(z.real());
    const double b = std::fabs(z.imag());
    const double larger = a > b ? a : b;
    const double smaller = a > b ? b : a;
    if (larger == 0 || !std::isfinite(larger))
        return larger + smaller; // 0, inf, or nan
    const double ratio = smaller / larger;
    return larger * std::sqrt(1 + ratio * ratio);
}

} // namespace itersolve
