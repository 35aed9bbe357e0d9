// A vector from a file of its own: the right side or the initial guess of a Matrix Market system.
#pragma once

#include "reading/file_text.h"
#include "records/console.h"
#include "records/linear_system.h"

#include <optional>

namespace itersolve {

// Reads a vector of `n` values: a Matrix Market matrix of n rows and one column, in either
// format, or a plain list of one number a line.
std::optional<Vector> readVectorFile(FileText& text, int n, const Console& console);

} // namespace itersolve
