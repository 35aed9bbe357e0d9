// Conjugate gradients preconditioned by Jacobi's splitting (or weighted Jacobi's, whose weight
// scales the operator and leaves its condition number as it is): they work with D^-1 A, whose
// eigenvalues are 1 − those of Jacobi's matrix B = I − D^-1 A, so that
// κ(D^-1 A) = (1 − λmin(B)) / (1 − λmax(B)); where B's spectrum is symmetric about 0 (a
// consistently ordered matrix's), that is (1 + ρ(B)) / (1 − ρ(B)).
#pragma once

#include "analysis/cg_forecast.h"

namespace itersolve {

// B's two ends by Lanczos on the symmetric |D|^(1/2) B |D|^(-1/2), until both have settled. A
// must be symmetric with a positive diagonal and finite entries; nothing where Lanczos did not
// settle or D^-1 A is not shown positive definite (λmax(B) not below 1).
std::optional<KrylovForecast> forecastJacobiConjugateGradients(const LinearSystem& system,
                                                               double precision);

} // namespace itersolve
