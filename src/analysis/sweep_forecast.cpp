#include "analysis/sweep_forecast.h"

#include "analysis/library_failure.h"
#include "analysis/portable_math.h"

#include <Eigen/QR>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace itersolve {

namespace {

// Sweeps carried through the matrix itself before the modes take over.
constexpr int TRANSIENT_SWEEPS = 4;
// Sweeps of the modes counted one by one; beyond, the slowest mode alone is followed.
constexpr long long COUNTED_SWEEPS = 20000;
// Modes whose eigenvalue is this much smaller than the radius have died out in the transient.
constexpr double NEGLIGIBLE_EIGENVALUE = 1e-8;
// A mode that can no longer move the largest change by this part of the precision is dropped.
constexpr double NEGLIGIBLE_PART = 1e-6;

double largestOf(const Eigen::VectorXd& values) { return values.cwiseAbs().maxCoeff(); }

// Sweeps after which a change of size `from` that shrinks by `radius` a sweep is within the
// precision.
double sweepsToShrink(double from, double radius, double precision)
{
    if (from <= precision)
        return 0;
    if (radius <= 0)
        return 1;
    return std::ceil(portableLog(precision / from) / portableLog(radius));
}

// The same for a change that shrinks as k times the radius to the k, from sweep `sweep` on.
double sweepsToShrinkMet(double from, long long sweep, double radius, double precision,
                         long long horizon)
{
    const double scale = from / static_cast<double>(sweep);
    double size = from;
    double power = 1;
    for (long long k = sweep + 1; k <= std::min(sweep + COUNTED_SWEEPS, horizon); ++k) {
        power *= radius;
        size = scale * static_cast<double>(k) * power;
        if (size <= precision)
            return static_cast<double>(k - sweep);
    }
    return static_cast<double>(COUNTED_SWEEPS) + sweepsToShrink(size, radius, precision);
}

SweepForecast capped(double sweeps, long long horizon)
{
    if (!(sweeps <= static_cast<double>(horizon)))
        return {horizon, true};
    return {static_cast<long long>(sweeps)};
}

// The modes of a change: its coefficients over the eigenvectors of the eigenvalues that matter.
struct Modes {
    Eigen::VectorXcd values;
    Eigen::MatrixXcd vectors;
    Eigen::VectorXcd coefficients;
};

// Nothing where no eigenvalue matters (all are zero, and the transient has not ended), or where
// the expansion over their eigenvectors fails.
std::optional<Modes> modesOf(const EigenPairs& pairs, double radius, const Eigen::VectorXd& change)
{
    Eigen::Index kept = 0;
    while (kept < pairs.values.size() &&
           modulus(pairs.values(kept)) > NEGLIGIBLE_EIGENVALUE * radius)
        ++kept;
    if (kept == 0)
        return std::nullopt;
    // A factorisation that fails leaves the forecast to the radius alone, as missing pairs do.
    return nothingIfItFails([&]() -> std::optional<Modes> {
        Modes modes{pairs.values.head(kept), pairs.vectors.leftCols(kept), {}};
        modes.coefficients = modes.vectors.colPivHouseholderQr().solve(
            Eigen::VectorXcd(change.cast<std::complex<double>>()));
        return modes;
    });
}

// The first sweep after the one whose change the modes were taken from at which their change
// is within the precision.
double sweepsOfModes(const Modes& modes, double radius, double precision, long long horizon)
{
    Eigen::VectorXcd weights = modes.coefficients;
    const Eigen::VectorXd sizes =
        modes.vectors.unaryExpr([](std::complex<double> z) { return modulus(z); })
            .colwise()
            .maxCoeff()
            .transpose();
    std::vector<Eigen::Index> active(static_cast<std::size_t>(modes.values.size()));
    std::iota(active.begin(), active.end(), 0);
    for (long long j = 1; j <= std::min(COUNTED_SWEEPS, horizon); ++j) {
        Eigen::VectorXd change = Eigen::VectorXd::Zero(modes.vectors.rows());
        std::vector<Eigen::Index> still;
        for (const Eigen::Index m : active) {
            weights(m) *= modes.values(m);
            change += (modes.vectors.col(m) * weights(m)).real();
            if (modulus(weights(m)) * sizes(m) >= NEGLIGIBLE_PART * precision)
                still.push_back(m);
        }
        active.swap(still);
        const double largest = largestOf(change);
        if (largest <= precision)
            return static_cast<double>(j);
        if (active.empty())
            return static_cast<double>(j + 1);
        if (j == COUNTED_SWEEPS)
            return static_cast<double>(j) + sweepsToShrink(largest, radius, precision);
    }
    return static_cast<double>(horizon) + 1;
}

} // namespace

std::optional<SweepForecast> forecastSweeps(const IterationOperator& M,
                                            const std::optional<EigenPairs>& pairs, double radius,
                                            Dominant dominant, const Vector& firstChange,
                                            double precision, long long horizon)
{
    Eigen::VectorXd change =
        Eigen::Map<const Eigen::VectorXd>(firstChange.data.data(), firstChange.n());
    if (!change.allFinite())
        return std::nullopt; // the run fails at its first sweep
    if (largestOf(change) <= precision)
        return SweepForecast{1};
    if (!(precision > 0) || !(radius < 1))
        return std::nullopt;
    Eigen::VectorXd next(change.size());
    long long sweep = 1;
    for (; sweep <= TRANSIENT_SWEEPS; ++sweep) {
        M.apply(change.data(), next.data());
        change.swap(next);
        if (largestOf(change) <= precision)
            return capped(static_cast<double>(sweep + 1), horizon);
    }
    const std::optional<Modes> modes =
        pairs ? modesOf(*pairs, radius, change) : std::optional<Modes>();
    if (!modes) {
        const double more =
            dominant == Dominant::MET
                ? sweepsToShrinkMet(largestOf(change), sweep, radius, precision, horizon)
                : sweepsToShrink(largestOf(change), radius, precision);
        return capped(static_cast<double>(sweep) + more, horizon);
    }
    return capped(static_cast<double>(sweep) + sweepsOfModes(*modes, radius, precision, horizon),
                  horizon);
}

} // namespace itersolve
