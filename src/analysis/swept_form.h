// The form in which the analysis sweeps a system: dense rows that are mostly zeros (a Matrix
// Market file of up to 501 equations is kept dense, however few entries it has) are swept as
// sparse rows, so that each of the eigen-methods' thousands of sweeps costs the entries instead
// of n^2. An entry left out subtracts nothing where the dense row subtracts 0 times a value:
// the same bits wherever the values are finite, but for the sign of a zero, so the same radii.
#pragma once

#include "records/linear_system.h"

#include <optional>

namespace itersolve {

// The sparse rows of a dense system past the sizes decomposed whole whose entries are at most a
// quarter of n^2; nothing otherwise, the system being swept as it is.
std::optional<LinearSystem> sparseFormForTheSweeps(const LinearSystem& system);

} // namespace itersolve
