// The result as a file of its own: a Matrix Market n × 1 array with every digit, so that
// --guess and --rhs read it back as the same doubles.
#pragma once

#include "records/linear_system.h"

#include <string>

namespace itersolve {

// The banner, the size line "n 1", then one value a line in the "%.16e" form.
std::string resultFileText(const Vector& result);

} // namespace itersolve
