// A sweep's figures as the run's record holds them, each worked out from the iterates alone, so
// that a record made once the run is over and one made sweep by sweep agree.
#pragma once

#include "records/linear_system.h"

#include <vector>

namespace itersolve {

// A sweep's quantity, told apart by kind where it cannot stand on a logarithmic axis.
struct LogPoint {
    enum class Kind { VALUE, ZERO, NOT_FINITE };
    int sweep;
    double value;
    Kind kind;
};

// The value told apart by kind where it cannot stand on a logarithmic axis.
LogPoint logPoint(int sweep, double value);

// The sweep's largest change as the stopping rule takes it, but nan where a value's change is not
// a number: the rule counts that as no change, and the record tells it as what it is.
double recordedChange(const Vector& prev, const Vector& cur);

// max |x - 1|, rows in order: the first magnitude that is not finite, where one is.
double distanceFromOnes(const Vector& x);

// Appends the iterate's values to each unknown's values (RunRecord::values).
void appendValues(std::vector<std::vector<double>>& values, const Vector& x);

} // namespace itersolve
