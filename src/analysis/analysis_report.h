// The analysis as data for other programs, with the reports' rules: strict JSON or CSV, every
// number in the shortest text that reads back as the same double.
#pragma once

#include "analysis/system_analysis.h"

#include <string>

namespace itersolve {

// One JSON object, its members indented by `indent` spaces and its closing brace by
// `indent - 2`, without a line feed after it: the whole report, or the run report's "analysis".
// Rows and columns are counted from 1, a finding that does not apply is null.
std::string jsonAnalysis(const SystemAnalysis& analysis, int indent = 2);

// The same members as rows "name,value" under the header "name,value"; a method's members are
// named after it ("jacobi.spectral_radius"), an empty value is null.
std::string csvAnalysis(const SystemAnalysis& analysis);

} // namespace itersolve
