/*
 * Bounds the spectrum of Jacobi's or SSOR's iteration matrix M, or says in words why it cannot.
 * Entries, symmetry, size and the diagonal's sign are checked first, because the Lanczos runs that
 * follow rely on them. Jacobi's M is handed to Lanczos directly with the diagonal; for SSOR,
 * Lanczos sees a symmetric operator built from two sweeps, and its ends are turned into M's
 * afterwards. Either way a highest eigenvalue not clearly below 1 ends in a refusal instead of an
 * interval.
 */
#include "analysis/chebyshev_bounds.h"

#include "analysis/iteration_operator.h"
#include "analysis/lanczos_ends.h"
#include "analysis/spectral_radius.h"
#include "analysis/swept_form.h"
#include "operators/operator_of.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

namespace itersolve {

namespace {

std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%e", value);
    return text;
}

// SSOR's preconditioned matrix in its symmetric form (see the header), applied in the sweeps'
// own arithmetic.
class SymmetrisedSsor {
  public:
    // The first diagonal entry gives the sign for all, so the diagonal must be nonempty and of one
    // sign; the square roots are then taken of absolute values.
    SymmetrisedSsor(const LinearSystem& system, double omega, std::span<const double> diagonal)
        : A_(operatorOf(system)), omega_(omega), factor_((2 - omega) / omega),
          sign_(diagonal[0] < 0 ? -1.0 : 1.0),
          roots_(diagonal.size()), zero_{std::vector<double>(diagonal.size())}, in_(zero_),
          swept_(zero_)
    {
        for (std::size_t i = 0; i < diagonal.size(); ++i)
            roots_[i] = std::sqrt(std::fabs(diagonal[i]));
    }

    // Applies the factors from right to left: scale, backward sweep from zero, A, forward sweep
    // from zero, scale. For the 1 by 1 matrix 4 with omega 1.5 and x = 1, the values run 2, 0.75,
    // 3, 1.125, and y = 1/3 * 2 * 1.125 = 0.75, which is 1 - (1 - omega)^2. The product with A
    // overwrites in_, whose old content is spent by then.
    void apply(const double* x, double* y) const
    {
        for (std::size_t i = 0; i < roots_.size(); ++i)
            in_.data[i] = roots_[i] * x[i];
        A_->run(A_->sorBackwardSweep(in_, zero_, swept_, omega_, {}));
        A_->multiply(swept_, in_);
        A_->run(A_->sorSweep(in_, zero_, swept_, omega_, {}));
        for (std::size_t i = 0; i < roots_.size(); ++i)
            y[i] = sign_ * factor_ * roots_[i] * swept_.data[i];
    }

  private:
    std::unique_ptr<SystemOperator> A_;
    double omega_;
    double factor_;
    double sign_;
    std::vector<double> roots_;
    // Start of both sweeps, so it must stay zero: any other start would make the operator no
    // longer linear. It is declared before in_ and swept_, which are initialised as copies of it.
    Vector zero_;
    // Scratch space written by the const apply, so one object must not be applied from two threads
    // at once.
    mutable Vector in_;
    mutable Vector swept_;
};

// The first reason that holds is the one reported. Where the matrix is not symmetric,
// asymmetricEntry must be set, as it is read without a check.
std::optional<std::string> refusalOfTheEntries(const LinearSystem& system,
                                               const MatrixProperties& properties)
{
    if (properties.notFiniteRow)
        return "row " + std::to_string(*properties.notFiniteRow) + " has an entry not finite";
    if (properties.zeroDiagonalRow)
        return "row " + std::to_string(*properties.zeroDiagonalRow) + " has a zero on the diagonal";
    if (!properties.symmetric)
        return "row " + std::to_string(properties.asymmetricEntry->first) + " column " +
               std::to_string(properties.asymmetricEntry->second) +
               " differs from its mirror entry";
    if (system.n() > LARGEST_LANCZOS)
        return "its " + std::to_string(system.n()) +
               " equations are too many for the analysis to bound its eigenvalues (at most " +
               std::to_string(LARGEST_LANCZOS) + ")";
    return std::nullopt;
}

ChebyshevBounds jacobiBounds(const LinearSystem& system, const MatrixProperties& properties,
                             std::span<const double> diagonal)
{
    const IterationOperator M(system, Iteration{Method::JACOBI});
    const std::optional<SpectrumEnds> ends = symmetricJacobiEnds(M, diagonal, Settling::BOTH_ENDS);
    if (!ends)
        return {std::nullopt, "the analysis did not settle on the ends of Jacobi's spectrum"};
    // Written as a negated comparison so that a NaN is refused too. The lower end is not tested.
    if (!(ends->highest < 1 - RADIUS_ROUNDING))
        return {std::nullopt, "Jacobi's iteration matrix has the eigenvalue " +
                                  numberText(ends->highest) + ", not below 1: A is not definite"};
    // The Jacobi eigenvalues of a consistently ordered matrix come in pairs of opposite sign, so
    // the end larger in modulus serves for both: found ends -0.95 and 0.94 give [-0.95, 0.95].
    if (properties.consistentlyOrdered)
        return {EigenvalueInterval{-std::fmax(std::fabs(ends->lowest), ends->highest),
                                   std::fmax(std::fabs(ends->lowest), ends->highest), true},
                ""};
    return {EigenvalueInterval{ends->lowest, ends->highest, false}, ""};
}

ChebyshevBounds ssorBounds(const LinearSystem& system, double omega,
                           std::span<const double> diagonal)
{
    const SymmetrisedSsor S(system, omega, diagonal);
    const std::optional<SpectrumEnds> ends = lanczosEnds(
        system.n(), [&S](const double* x, double* y) { S.apply(x, y); }, Settling::BOTH_ENDS);
    if (!ends)
        return {std::nullopt, "the analysis did not settle on the ends of SSOR's spectrum"};
    // M = I - P^-1 A.
    if (!(1 - ends->lowest < 1 - RADIUS_ROUNDING))
        return {std::nullopt, "SSOR's iteration matrix has the eigenvalue " +
                                  numberText(1 - ends->lowest) +
                                  ", not below 1: A is not definite"};
    // Subtracting from 1 swaps the ends: P^-1 A in [0.2, 0.9] puts M in [0.1, 0.8].
    return {EigenvalueInterval{1 - ends->highest, 1 - ends->lowest, false}, ""};
}

} // namespace

ChebyshevBounds chebyshevBounds(const LinearSystem& given, const MatrixProperties& properties,
                                const Iteration& iteration)
{
    if (std::optional<std::string> refusal = refusalOfTheEntries(given, properties))
        return {std::nullopt, std::move(*refusal)};
    const std::optional<std::vector<double>> diagonal = diagonalOfOneSign(given);
    if (!diagonal)
        return {std::nullopt, "its diagonal is not of one sign"};
    // This local owns the converted system that the reference below may bind to, so it has to
    // outlive the bounds computation.
    const std::optional<LinearSystem> sparse = sparseFormForTheSweeps(given);
    const LinearSystem& system = sparse ? *sparse : given;
    return iteration.over == Method::SSOR ? ssorBounds(system, iteration.omega, *diagonal)
                                          : jacobiBounds(system, properties, *diagonal);
}

} // namespace itersolve
