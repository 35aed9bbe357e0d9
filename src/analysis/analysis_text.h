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

// What Chebyshev's semi-iteration over a method is called: "Chebyshev over SSOR (ω = 1.5)".
std::string acceleratedTitle(const Iteration& iteration, int digits);

// "eigenvalues in [-9.9e-01, 9.9e-01] (by Lanczos)", saying where the interval is symmetric about
// 0.
std::string intervalText(const EigenvalueInterval& spectrum, int digits);

} // namespace itersolve
