// Printing a large matrix with a team's help: its rows' text is formed by the team, a window of
// rows at a time, while the window before goes out. The same bytes as printMatrix.
#pragma once

#include "platform/engine.h"
#include "records/linear_system.h"

#include <cstdio>

namespace itersolve {

// As printMatrix(matrix, out, digits); with the threads' help where the matrix is large enough
// to be worth it.
void printMatrix(const Matrix& matrix, std::FILE* out, int digits, Engine& threads);

} // namespace itersolve
