#include "analysis/best_omega.h"

#include "analysis/iteration_operator.h"
#include "analysis/spectral_radius.h"

#include <cmath>

namespace itersolve {

namespace {

constexpr double GRID_STEP = 0.1;

// The spectral radius at omega, where the eigen-method settles on it. Where it does not, the
// eigenvalues crowd a circle: the determinant of the matrix is (1 - omega)^n, so its spectral
// radius is never below |omega - 1|, and that is what the search takes there.
double radiusAt(const LinearSystem& system, double omega)
{
    const std::optional<double> radius =
        spectralRadius(IterationOperator(system, Iteration{Method::SOR, omega}));
    return radius ? std::fmax(*radius, std::fabs(omega - 1)) : std::fabs(omega - 1);
}

// The grid's factors from 1 upwards, then downwards; a factor whose bound |omega - 1| is
// already no better than the best found is not computed.
BestOmega bestOnGrid(const LinearSystem& system)
{
    BestOmega best{1, radiusAt(system, 1)};
    for (const double direction : {1.0, -1.0})
        for (int step = 1; step * GRID_STEP < 1 - GRID_STEP / 2; ++step) {
            const double omega = 1 + direction * step * GRID_STEP;
            if (std::fabs(omega - 1) >= best.radius)
                break;
            const double radius = radiusAt(system, omega);
            if (radius < best.radius)
                best = {omega, radius};
        }
    return best;
}

} // namespace

std::optional<BestOmega> findBestOmega(const LinearSystem& system, double gaussSeidelRadius,
                                       bool youngHolds)
{
    if (system.n() > WHOLE_DECOMPOSITION_LIMIT) {
        if (!(gaussSeidelRadius < 1 - RADIUS_ROUNDING))
            return std::nullopt;
        const double omega = 2 / (1 + std::sqrt(1 - gaussSeidelRadius));
        if (youngHolds)
            return BestOmega{omega, omega - 1, true, OmegaFrom::YOUNG_ORDERED};
        if (system.n() > LARGEST_WHOLE_SOR)
            return BestOmega{omega, omega - 1, true, OmegaFrom::YOUNG};
        const BestOmega young{omega, radiusAt(system, omega), false, OmegaFrom::YOUNG};
        return young.radius < gaussSeidelRadius
                   ? young
                   : BestOmega{1, gaussSeidelRadius, false, OmegaFrom::NOT_YOUNG};
    }
    const BestOmega start = bestOnGrid(system);
    if (!std::isfinite(start.radius))
        return std::nullopt;
    // Golden sections of the grid's two neighbouring intervals, kept inside (0, 2).
    constexpr double GOLDEN = 0.6180339887498949;
    double low = std::fmax(start.omega - GRID_STEP, OMEGA_TOLERANCE);
    double high = std::fmin(start.omega + GRID_STEP, 2 - OMEGA_TOLERANCE);
    double left = high - GOLDEN * (high - low);
    double right = low + GOLDEN * (high - low);
    double atLeft = radiusAt(system, left);
    double atRight = radiusAt(system, right);
    while (high - low > OMEGA_TOLERANCE) {
        if (atLeft <= atRight) {
            high = right;
            right = left;
            atRight = atLeft;
            left = high - GOLDEN * (high - low);
            atLeft = radiusAt(system, left);
        } else {
            low = left;
            left = right;
            atLeft = atRight;
            right = low + GOLDEN * (high - low);
            atRight = radiusAt(system, right);
        }
    }
    BestOmega best = atLeft <= atRight ? BestOmega{left, atLeft} : BestOmega{right, atRight};
    if (start.radius < best.radius)
        best = start;
    return best;
}

} // namespace itersolve
