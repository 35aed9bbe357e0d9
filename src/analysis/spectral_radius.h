// The eigenvalues of an iteration's matrix that decide how its changes shrink: the largest in
// modulus (the spectral radius) and, for a forecast, those near it with their eigenvectors.
// Small matrices are decomposed whole. Larger ones of Jacobi and Gauss-Seidel go by restarted
// Arnoldi on the operator, which costs a few hundred sweeps instead of n^3; over-relaxation's
// matrix is far from normal near its best factor, where Arnoldi settles on Ritz values well
// outside its spectrum (moduli of 20 at n = 256), so it is decomposed whole at every size.
#pragma once

#include "analysis/iteration_operator.h"
#include "analysis/lanczos_ends.h"

#include <Eigen/Core>
#include <complex>
#include <optional>
#include <span>

namespace itersolve {

// Up to this many equations the whole matrix is decomposed.
inline constexpr int WHOLE_DECOMPOSITION_LIMIT = 100;
// Over-relaxation's matrix is decomposed whole up to this many equations, the plain layout's
// largest system; past it (sparse rows, of any size) no matrix is ever formed: Jacobi's and
// Gauss-Seidel's radii come from Arnoldi alone, without eigenvectors, and over-relaxation's
// radius is not computed. Past LARGE_SYSTEM equations Arnoldi is not tried: a sweep takes
// milliseconds, the Arnoldi basis hundreds of megabytes, and on the 2-D model problem of a
// million equations, whose eigenvalues crowd 1, a minute of restarts settled on none.
inline constexpr int LARGEST_WHOLE_SOR = 501;
inline constexpr int LARGE_SYSTEM = 100'000;
// Jacobi's radius of a symmetric matrix with a diagonal of one sign costs Lanczos a few vectors
// and a few thousand sweeps: it is found up to this size (the 2-D model problem of a million
// equations in well under a minute).
inline constexpr int LARGEST_LANCZOS = 1'000'000;

// A computed spectral radius this close to 1 may be 1 itself, from the eigenvalues' rounding:
// such an iteration is not called convergent (it would take over 10^12 sweeps a digit anyway).
inline constexpr double RADIUS_ROUNDING = 1e-12;

// Eigenvalues with their eigenvectors (a column each), the largest in modulus first.
struct EigenPairs {
    Eigen::VectorXcd values;
    Eigen::MatrixXcd vectors;

    double radius() const;
};

// The spectral radius of M; nothing when the eigen-method did not settle on it.
std::optional<double> spectralRadius(const IterationOperator& M);

// Jacobi's radius for a symmetric A whose diagonal D is of one sign, given as `diagonal`: then
// D^(1/2) M D^(-1/2) = I - |D|^(-1/2) A |D|^(-1/2) (up to its sign) is symmetric, with M's
// eigenvalues, so Lanczos finds its two ends surely where Arnoldi on M may not (Jacobi's
// eigenvalues of a consistently ordered matrix come in pairs of one modulus). M is still applied
// as a sweep, between the scalings. Nothing when Lanczos did not settle.
std::optional<double> symmetricJacobiRadius(const IterationOperator& M,
                                            std::span<const double> diagonal);
// The two ends of that spectrum, settled as asked.
std::optional<SpectrumEnds> symmetricJacobiEnds(const IterationOperator& M,
                                                std::span<const double> diagonal,
                                                Settling settling);

// Jacobi's radius for an M that diag(scales) M diag(scales)^-1 makes symmetric, by Lanczos on
// that product (symmetricJacobiRadius's scales are the roots of the diagonal's magnitudes).
std::optional<double> jacobiRadiusBetweenScales(const IterationOperator& M,
                                                std::span<const double> scales);

// Every eigenpair of a small M, or the few largest of a larger one; nothing when the
// eigen-method did not settle on them, and for over-relaxation's larger matrices, whose
// eigenvectors near the best factor are too nearly parallel to expand a change over.
std::optional<EigenPairs> dominantEigenPairs(const IterationOperator& M);

} // namespace itersolve
