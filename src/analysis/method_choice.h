// The method a run with --method=auto takes: of every method the analysis forecasts, the one
// whose forecast costs least, counted as the passes over A's stored entries and over vectors
// that its steps make, so that methods whose steps cost differently compare.
#pragma once

#include "analysis/system_analysis.h"
#include "records/linear_system.h"

#include <vector>

namespace itersolve {

struct MethodCost {
    Iteration iteration;
    long long steps;  // the sweeps or iterations forecast
    double products;  // their multiplications with A's entries and the vectors' values
    bool withinLimit; // the forecast is within the sweep limit
};

// Every method with a forecast that converges (the stationary ones, then conjugate gradients'),
// the cheapest first (in that order among equals); none where the analysis forecast none. The
// forecasts past the sweep limit come last.
std::vector<MethodCost> methodCosts(const SystemAnalysis& analysis, const LinearSystem& system);

} // namespace itersolve
