// The system's operator, in the form that fits how its matrix is kept.
#pragma once

#include "operators/system_operator.h"

#include <memory>

namespace itersolve {

// Where `threads` is given, a system worth sharing is worked on by them; the bits are the same.
// The system must outlive the operator.
std::unique_ptr<SystemOperator> operatorOf(const LinearSystem& system, Engine* threads = nullptr);

} // namespace itersolve
