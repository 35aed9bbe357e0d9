#include "solver/error_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace itersolve {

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

// The changes d_s, d_(s-1), ... as far back as a fit can use them: MOST_TERMS before d_s.
using Changes = std::vector<std::vector<double>>;

Changes lastChanges(const History& history, std::size_t s)
{
    Changes changes;
    for (std::size_t i = 0; i <= MOST_TERMS && i < s; ++i)
        changes.push_back(changeAt(history, s - i));
    return changes;
}

// Every dot product of two of the changes, changes[a] · changes[b], each summed in the order of
// the values, all of them side by side in one pass, so that none waits on another.
using Gram = std::array<std::array<double, MOST_TERMS + 1>, MOST_TERMS + 1>;

template <std::size_t COUNT> Gram gramOf(const Changes& changes)
{
    double sums[COUNT][COUNT] = {};
    for (std::size_t k = 0; k < changes[0].size(); ++k)
        for (std::size_t a = 0; a < COUNT; ++a)
            for (std::size_t b = a; b < COUNT; ++b)
                sums[a][b] += changes[a][k] * changes[b][k];
    Gram gram{};
    for (std::size_t a = 0; a < COUNT; ++a)
        for (std::size_t b = a; b < COUNT; ++b)
            gram[a][b] = gram[b][a] = sums[a][b];
    return gram;
}

Gram gramOf(const Changes& changes)
{
    static_assert(MOST_TERMS == 3, "one case for each count of changes");
    switch (changes.size()) {
    case 2:
        return gramOf<2>(changes);
    case 3:
        return gramOf<3>(changes);
    default:
        return gramOf<4>(changes);
    }
}

// d_s ~ a_1 d_(s-1) + ... + a_m d_(s-m) by least squares, with as many terms as the earlier
// changes tell apart, the most first.
std::optional<Coefficients> fit(const Changes& changes)
{
    const Gram gram = gramOf(changes);
    for (std::size_t m = std::min(changes.size() - 1, changes[0].size()); m >= 1; --m) {
        std::array<std::array<double, MOST_TERMS>, MOST_TERMS> g{};
        std::array<double, MOST_TERMS> r{};
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t j = 0; j < m; ++j)
                g[i][j] = gram[i + 1][j + 1];
            r[i] = gram[0][i + 1];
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
            return size == 0 ? 0 : HUGE_VAL;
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
    const Changes changes = lastChanges(history, s);
    const std::optional<Coefficients> a = fit(changes);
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
    // The changes to come, sum of a_i (d_s + ... + d_(s-i+1)) over 1 - sum of a_i; and what the
    // recurrence leaves unexplained of this sweep's change, d_s less sum of a_i d_(s-i), which
    // goes on shrinking, at best, at the same rate: it is added, so that a young or rough fit
    // errs on the safe side.
    double error = 0;
    double rest = 0;
    for (std::size_t k = 0; k < changes[0].size(); ++k) {
        double partial = 0; // d_s + ... + d_(s-i+1)
        double toCome = 0;
        double unexplained = changes[0][k];
        for (std::size_t i = 0; i < a->size(); ++i) {
            partial += changes[i][k];
            toCome += (*a)[i] * partial;
            unexplained -= (*a)[i] * changes[i + 1][k];
        }
        error = std::max(error, std::fabs(toCome / denominator));
        rest = std::max(rest, std::fabs(unexplained));
    }
    estimate.error = error + rest * estimate.rate / (1 - estimate.rate);
    return estimate;
}

bool settled(const std::optional<ErrorEstimate>& before, const std::optional<ErrorEstimate>& now)
{
    return now && before && std::fabs(now->rate - before->rate) <= SETTLED * now->rate;
}

namespace detail {

bool settledAt(const History& history, std::size_t s)
{
    return settled(estimateAt(history, s - 1), estimateAt(history, s));
}

} // namespace detail

} // namespace itersolve
