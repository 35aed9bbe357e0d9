// The analysis as the program writes it after the shown system: one finding a line, each
// with what it implies, the numbers with the run's digits.
#pragma once

#include "analysis/system_analysis.h"

#include <cstdio>
#include <string>

namespace itersolve {

void writeAnalysis(const SystemAnalysis& analysis, std::FILE* out, int digits);

// A number as the analysis writes it: "%.{digits-1}e".
std::string analysisNumber(double value, int digits);

} // namespace itersolve
