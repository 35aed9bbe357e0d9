// An iterate's largest residual on dense rows, for a test of the residual after every sweep.
// Each row's residual is one chain of subtractions that waits on itself only, so rows are taken
// a block at a time, their chains side by side; each keeps rowResidual's order of columns and
// its operations, so the magnitudes are the row loop's.
#pragma once

#include "records/linear_system.h"

namespace itersolve {

// Rows in order: the first magnitude that is not finite, where a row has one, otherwise the
// largest. On this thread alone: the team may be running the next sweep meanwhile.
double largestDenseResidual(const Matrix& A, const Vector& b, const Vector& y);

} // namespace itersolve
