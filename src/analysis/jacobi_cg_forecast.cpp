/*
 * Forecasts the steps of preconditioned conjugate gradients from the condition number that the two
 * ends of Jacobi's spectrum give.
 */
#include "analysis/jacobi_cg_forecast.h"

#include "analysis/iteration_operator.h"
#include "analysis/spectral_radius.h"
#include "operators/operator_of.h"

namespace itersolve {

std::optional<KrylovForecast> forecastJacobiConjugateGradients(const LinearSystem& system,
                                                               double precision)
{
    const std::optional<SpectrumEnds> ends =
        symmetricJacobiEnds(IterationOperator(system, Iteration{Method::JACOBI}),
                            diagonalOf(system), Settling::BOTH_ENDS);
    // The negated test also turns away a NaN, and it keeps the divisor below positive.
    if (!ends || !(ends->highest < 1))
        return std::nullopt;
    // Ends of -0.5 and 0.5 give 1.5 / 0.5 = 3.
    const double condition = (1 - ends->lowest) / (1 - ends->highest);
    return KrylovForecast{condition, conjugateGradientSteps(condition, precision, system.n())};
}

} // namespace itersolve
