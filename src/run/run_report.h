// The run as data for other programs: JSON or CSV, read from the run's record, every number in
// the shortest text that reads back as the same double.
#pragma once

#include "platform/engine.h"
#include "run/exit_status.h"
#include "run/run_record.h"

#include <string>

namespace itersolve {

// One object: the method (and the parameters it takes, such as its factor omega), the size, the
// precision, the outcome and exit status, the number of sweeps, the result (or null), the rate and
// estimated error where known, and every sweep from 0 (the initial guess) with its change, largest
// residual, estimated error and iterate. Values that are not finite are the strings "inf", "-inf"
// and "nan", so the file stays strict JSON.
// Where the parameters are the analysis's best, "parameters_chosen": "best" follows them; an
// `analysis` (a JSON object's text) goes in as the member "analysis" before the iterations.
// Where `threads` is given, a large system's sweeps are written out with their help.
std::string jsonReport(const RunRecord& run, ExitStatus status,
                       const std::string& analysis = std::string(), Engine* threads = nullptr);

// A header line, then a row for every sweep from 0: sweep,change,residual,estimated_error,x1,...,xn
// with an empty field where a quantity is not known; inf, -inf and nan as they are.
std::string csvReport(const RunRecord& run, Engine* threads = nullptr);

} // namespace itersolve
