// A name for a run that its report and its picture both carry, so that a script can tell whether
// the two files it finds side by side come from the same run: two runs writing the same files at
// once may each leave one of them.
#pragma once

#include "run/run_record.h"

#include <string>

namespace itersolve {

// Sixteen hexadecimal digits worked out from everything the record holds (the method and its
// parameters, the stopping rule, every iterate and every quantity drawn, the reason of the end),
// so the same on every processor and in every run that would write the same files, and different
// for different runs but with the odds of a 64-bit hash. Every nan counts as one value, since
// processors differ in the sign of the nans they make.
std::string runIdentifier(const RunRecord& run);

} // namespace itersolve
