#include "analysis/lanczos_ends.h"

#include "analysis/tridiagonal_spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace itersolve {

namespace {

// The ends are taken as settled once their larger magnitude moves by less than this share of
// itself between two looks, the moves shrinking so that what remains is smaller still.
constexpr double SETTLED = 1e-13;
// A move of a few units in the last place is the rounding's, not the recurrence's.
constexpr double ROUNDING_MOVE = 8 * 0x1p-52;
// The steps a size affords: about 40 s of a sparse sweep's time at any size, and at most this.
constexpr double STEP_WORK = 5e9;
constexpr int MOST_STEPS = 20000;
constexpr int FEWEST_STEPS = 300;

double dot(const std::vector<double>& x, const std::vector<double>& y)
{
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += x[i] * y[i];
    return sum;
}

// Values in [-1, 1) from splitmix64 of their index: no value, and no eigenvector, is missed.
std::vector<double> startVector(int n)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint64_t z = (i + 1) * 0x9e3779b97f4a7c15U;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9U;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebU;
        z ^= z >> 31;
        v[i] = static_cast<double>(z >> 11) * 0x1p-52 - 1;
    }
    const double norm = std::sqrt(dot(v, v));
    for (double& value : v)
        value /= norm;
    return v;
}

double magnitude(const SpectrumEnds& ends)
{
    return std::fmax(std::fabs(ends.lowest), std::fabs(ends.highest));
}

// Whether a figure has settled, from its values at the last three looks: the last move small
// beside `scale` and, extrapolated as the moves shrink, all the moves to come smaller still.
bool settled(double before, double last, double now, double scale)
{
    const double move = std::fabs(now - last);
    const double earlier = std::fabs(last - before);
    if (move <= ROUNDING_MOVE * scale)
        return true;
    if (!(move < earlier))
        return false;
    const double ratio = move / earlier;
    return move * (1 + ratio / (1 - ratio)) <= SETTLED * scale;
}

// Whether the ends have settled as `settling` asks, from their values at the last three looks.
bool endsSettled(const std::vector<SpectrumEnds>& looks, Settling settling)
{
    const std::size_t m = looks.size();
    if (m < 3)
        return false;
    const SpectrumEnds& a = looks[m - 3];
    const SpectrumEnds& b = looks[m - 2];
    const SpectrumEnds& c = looks[m - 1];
    const double scale = magnitude(c);
    if (settling == Settling::LARGER_MAGNITUDE)
        return settled(magnitude(a), magnitude(b), scale, scale);
    return settled(a.lowest, b.lowest, c.lowest, scale) &&
           settled(a.highest, b.highest, c.highest, scale);
}

} // namespace

std::optional<SpectrumEnds> lanczosEnds(int n, const SymmetricApply& S, Settling settling)
{
    if (n < 1)
        return std::nullopt;
    // Clamped as a double: the work over a few equations is past an int's range.
    const int steps = static_cast<int>(std::clamp(STEP_WORK / n, static_cast<double>(FEWEST_STEPS),
                                                  static_cast<double>(MOST_STEPS)));
    std::vector<double> previous(static_cast<std::size_t>(n), 0.0);
    std::vector<double> v = startVector(n);
    std::vector<double> w(v.size());
    std::vector<double> alpha;
    std::vector<double> beta;
    std::vector<SpectrumEnds> looks; // the ends at each look
    int nextLook = 10;
    for (int step = 1; step <= steps; ++step) {
        S(v.data(), w.data());
        const double before = beta.empty() ? 0 : beta.back();
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] -= before * previous[i];
        alpha.push_back(dot(w, v));
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] -= alpha.back() * v[i];
        const double norm = std::sqrt(dot(w, w));
        if (!std::isfinite(norm) || !std::isfinite(alpha.back()))
            return std::nullopt;
        // The Krylov space is whole (or, with a start that misses nothing, the space of S).
        const bool exhausted = norm <= 1e-14 * std::fmax(std::fabs(alpha.back()), before);
        if (exhausted || step == nextLook || step == steps) {
            const SpectrumEnds ends = tridiagonalEnds(alpha, beta);
            if (exhausted)
                return ends;
            looks.push_back(ends);
            if (endsSettled(looks, settling))
                return ends;
            nextLook = step + std::max(10, step / 5);
        }
        beta.push_back(norm);
        previous.swap(v);
        for (std::size_t i = 0; i < w.size(); ++i)
            v[i] = w[i] / norm;
    }
    return std::nullopt;
}

} // namespace itersolve
