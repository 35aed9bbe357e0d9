#include "error_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double SETTLED = 0.3; // estimates of the rate agree within this share
constexpr std::size_t MOST_TERMS = 3;

std::vector<double> changeAt(const History& history, std::size_t s)
{
    std::vector<double> d(history[s].data.size());
    for (std::size_t k = 0; k < d.size(); ++k)
        d[k] = history[s].data[k] - history[s - 1].data[k];
    return d;
}

double dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        sum += a[k] * b[k];
    return sum;
}

using Coefficients = std::vector<double>;

// Solves the m × m system g c = r by Gaussian elimination; none where it is (nearly) singular.
std::optional<Coefficients> solveSmall(std::array<std::array<double, MOST_TERMS>, MOST_TERMS> g,
                                       std::array<double, MOST_TERMS> r, std::size_t m)
{
    double scale = 0;
    for (std::size_t i = 0; i < m; ++i)
        scale = std::max(scale, std::fabs(g[i][i]));
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t pivot = c;
        for (std::size_t i = c + 1; i < m; ++i)
            if (std::fabs(g[i][c]) > std::fabs(g[pivot][c]))
                pivot = i;
        if (!(std::fabs(g[pivot][c]) > 1e-9 * scale))
            return std::nullopt;
        std::swap(g[c], g[pivot]);
        std::swap(r[c], r[pivot]);
        for (std::size_t i = c + 1; i < m; ++i) {
            const double f = g[i][c] / g[c][c];
            for (std::size_t j = c; j < m; ++j)
                g[i][j] -= f * g[c][j];
            r[i] -= f * r[c];
        }
    }
    Coefficients x(m);
    for (std::size_t i = m; i-- > 0;) {
        double sum = r[i];
        for (std::size_t j = i + 1; j < m; ++j)
            sum -= g[i][j] * x[j];
        x[i] = sum / g[i][i];
    }
    return x;
}

// d_s ~ a_1 d_(s-1) + ... + a_m d_(s-m) by least squares, with as many terms as the earlier
// changes tell apart, the most first.
std::optional<Coefficients> fit(const History& history, std::size_t s)
{
    const std::vector<double> d = changeAt(history, s);
    std::vector<std::vector<double>> earlier;
    for (std::size_t i = 1; i <= MOST_TERMS && s - i >= 1; ++i)
        earlier.push_back(changeAt(history, s - i));
    for (std::size_t m = std::min(earlier.size(), d.size()); m >= 1; --m) {
        std::array<std::array<double, MOST_TERMS>, MOST_TERMS> g{};
        std::array<double, MOST_TERMS> r{};
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t j = 0; j < m; ++j)
                g[i][j] = dot(earlier[i], earlier[j]);
            r[i] = dot(d, earlier[i]);
        }
        if (std::optional<Coefficients> a = solveSmall(g, r, m))
            return a;
    }
    return std::nullopt;
}

// The largest root in magnitude of z^m - a_1 z^(m-1) - ... - a_m: the growth of the recurrence
// run on its own from a start that holds every part, measured over many steps.
double largestRoot(const Coefficients& a)
{
    const std::size_t m = a.size();
    std::vector<double> state(m, 0.0);
    state[0] = 1;
    for (std::size_t i = 1; i < m; ++i)
        state[i] = 0.5 / static_cast<double>(i + 1);
    double logGrowth = 0;
    constexpr int STEPS = 400;
    constexpr int COUNTED = 200;
    for (int step = 0; step < STEPS; ++step) {
        double next = 0;
        for (std::size_t i = 0; i < m; ++i)
            next += a[i] * state[i];
        std::rotate(state.rbegin(), state.rbegin() + 1, state.rend());
        state[0] = next;
        double size = 0;
        for (const double v : state)
            size = std::max(size, std::fabs(v));
        if (!(size > 0) || !std::isfinite(size))
            return size > 0 ? HUGE_VAL : 0;
        for (double& v : state)
            v /= size;
        if (step >= STEPS - COUNTED)
            logGrowth += std::log(size);
    }
    return std::exp(logGrowth / COUNTED);
}

} // namespace

std::optional<ErrorEstimate> estimateAt(const History& history, std::size_t s)
{
    if (s < 2 || s >= history.size())
        return std::nullopt;
    const std::optional<Coefficients> a = fit(history, s);
    if (!a)
        return std::nullopt;
    for (const double c : *a)
        if (!std::isfinite(c))
            return std::nullopt;
    ErrorEstimate estimate{largestRoot(*a), std::nullopt};
    double denominator = 1;
    for (const double c : *a)
        denominator -= c;
    if (!(estimate.rate < 1) || denominator == 0)
        return estimate;
    std::vector<double> numerator(history[s].data.size(), 0.0);
    std::vector<double> partial(numerator.size(), 0.0); // d_s + ... + d_(s-i+1)
    for (std::size_t i = 0; i < a->size(); ++i) {
        const std::vector<double> d = changeAt(history, s - i);
        for (std::size_t k = 0; k < numerator.size(); ++k) {
            partial[k] += d[k];
            numerator[k] += (*a)[i] * partial[k];
        }
    }
    double error = 0;
    for (const double v : numerator)
        error = std::max(error, std::fabs(v / denominator));
    // What the recurrence leaves unexplained of this sweep's change goes on shrinking, at best,
    // at the same rate: it is added, so that a young or rough fit errs on the safe side.
    const std::vector<double> d = changeAt(history, s);
    std::vector<double> unexplained = d;
    for (std::size_t i = 0; i < a->size(); ++i) {
        const std::vector<double> earlier = changeAt(history, s - 1 - i);
        for (std::size_t k = 0; k < unexplained.size(); ++k)
            unexplained[k] -= (*a)[i] * earlier[k];
    }
    double rest = 0;
    for (const double v : unexplained)
        rest = std::max(rest, std::fabs(v));
    estimate.error = error + rest * estimate.rate / (1 - estimate.rate);
    return estimate;
}

bool settledAt(const History& history, std::size_t s)
{
    const std::optional<ErrorEstimate> now = estimateAt(history, s);
    const std::optional<ErrorEstimate> before = estimateAt(history, s - 1);
    return now && before && std::fabs(now->rate - before->rate) <= SETTLED * now->rate;
}
