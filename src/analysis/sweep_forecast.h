// How many sweeps a run takes until its largest change is within the precision, forecast from
// the iteration's matrix: the first change, carried through a few sweeps' worth of the matrix
// (which the eigenvalues at and near zero have left behind by then), is expanded over the
// eigenvectors of the eigenvalues that remain, and each mode shrinks by its eigenvalue a sweep.
#pragma once

#include "analysis/iteration_operator.h"
#include "analysis/spectral_radius.h"

#include <optional>

namespace itersolve {

struct SweepForecast {
    long long sweeps;  // the sweep whose change is the first within the precision
    bool more = false; // the run needs more than `sweeps`, the horizon of the forecast
};

// How the largest eigenvalues lie where no eigenvectors are at hand: apart, so that the change
// shrinks by the radius a sweep, or met, as over-relaxation's do at its best factor, where the
// matrix is defective and the k-th change shrinks as k times the radius to the k.
enum class Dominant { APART, MET };

// Nothing where no count can be forecast: for a spectral radius of 1 or more, and for a
// precision that only an exact fixed point meets. `pairs` may be missing (the eigen-method did
// not settle on them); the forecast then rests on the radius alone, and on `dominant`.
std::optional<SweepForecast> forecastSweeps(const IterationOperator& M,
                                            const std::optional<EigenPairs>& pairs, double radius,
                                            Dominant dominant, const Vector& firstChange,
                                            double precision, long long horizon);

} // namespace itersolve
